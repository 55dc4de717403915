// The host drive: DOS names to host files, in any case, and host errors to DOS errors.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "IntroProcess.h"
#include "host/native/files/DosErrorTable.h"
#include "host/native/files/HostDrive.h"

namespace {

namespace DosError = machine::DosError;
using host_test::TemporaryFolder;
using host_test::WriteFile;
using machine::DosAccess;

// The current directory and a drive C: with the driver in it.
struct Drives {
    // The folders are members, so they exist before this body runs. The names mix upper and lower
    // case on purpose, since the tests ask for them in other cases.
    Drives() {
        WriteFile(current / "Lame.Snd", "abc");
        std::filesystem::create_directory(current / "Sub");
        WriteFile(current / "Sub" / "x.dat", "x");
        std::filesystem::create_directory(current / "EGAVGA.BGI");  // a folder named like the file
        std::filesystem::create_directories(c / "kq" / "GRAPH");
        WriteFile(c / "kq" / "GRAPH" / "egavga.bgi", "driver");
    }
    TemporaryFolder current;
    TemporaryFolder c;
};

TEST(HostDrive, NamesMatchInAnyCaseAndMissingPartsGiveTheirErrors) {
    Drives drives;
    host::HostDrive drive(drives.current.path(), drives.c.path());
    struct Case {
        const char* dosName;
        std::uint16_t error;
        std::filesystem::path found;  // relative to the current folder, or absolute
    };
    // The error tells which part failed. A missing last part is a file not found; a missing folder
    // before it, or a file used as a folder, is a path not found. A folder where a file is wanted
    // is access denied.
    const Case cases[] = {
        {"Lame.Snd", DosError::kNone, "Lame.Snd"},
        {"LAME.SND", DosError::kNone, "Lame.Snd"},
        {".\\sub\\X.DAT", DosError::kNone, "Sub/x.dat"},
        {"sub/../lame.snd", DosError::kNone, "Lame.Snd"},
        {"C:\\KQ\\Graph\\EGAVGA.BGI", DosError::kNone, drives.c / "kq/GRAPH/egavga.bgi"},
        {"c:\\kq\\graph\\egavga.bgi", DosError::kNone, drives.c / "kq/GRAPH/egavga.bgi"},
        {"Missing.Snd", DosError::kFileNotFound, {}},
        {"C:\\KQ\\Missing\\EGAVGA.BGI", DosError::kPathNotFound, {}},
        {"Lame.Snd\\inside", DosError::kPathNotFound, {}},
        {"EGAVGA.BGI", DosError::kAccessDenied, {}},
        {"Sub", DosError::kAccessDenied, {}},
        {"D:\\Lame.Snd", DosError::kInvalidDrive, {}},
        {"", DosError::kPathNotFound, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dosName);
        std::filesystem::path found;
        EXPECT_EQ(drive.resolve(c.dosName, found), c.error);
        // The path is compared only on success; what it holds after an error is left open.
        if (c.error == DosError::kNone) {
            // Joining with an absolute path drops the left side, so the drive C: cases compare
            // with their own full path.
            EXPECT_EQ(found, drives.current.path() / c.found);
        }
    }
}

TEST(HostDrive, WithoutDriveCItsPathsAreNotFound) {
    Drives drives;
    host::HostDrive drive(drives.current.path(), std::nullopt);
    std::unique_ptr<machine::DosFile> file;
    // A missing drive C: is a path not found, unlike D: above, which is an invalid drive.
    EXPECT_EQ(drive.open("C:\\KQ\\Graph\\EGAVGA.BGI", DosAccess::ReadOnly, file), DosError::kPathNotFound);
}

TEST(HostDrive, OpensRealFilesForReadingTheirBytes) {
    Drives drives;
    host::HostDrive drive(drives.current.path(), drives.c.path());
    std::unique_ptr<machine::DosFile> file;
    ASSERT_EQ(drive.open("lame.snd", DosAccess::ReadWrite, file), DosError::kNone);
    std::uint32_t size = 0;
    // Asking for the size must not move the read position: the read after it still starts at the
    // first byte.
    EXPECT_EQ(file->size(size), DosError::kNone);
    EXPECT_EQ(size, 3u);
    std::uint8_t bytes[8] = {};
    std::size_t got = 0;
    // The buffer is larger than the file, and a short read is a success with the smaller count.
    EXPECT_EQ(file->read(bytes, got), DosError::kNone);
    EXPECT_EQ(got, 3u);
    EXPECT_EQ(bytes[2], 'c');
    EXPECT_EQ(file->read(bytes, got), DosError::kNone) << "at the end: no bytes, no error";
    EXPECT_EQ(got, 0u);
}

// Reads of every size, small ones through the read-ahead and large ones past
// it, in an order that crosses the read-ahead's edges, give the file's bytes
// in order, and the end gives nothing.
TEST(HostDrive, ReadsOfMixedSizesGiveEveryByteInOrder) {
    TemporaryFolder folder;
    std::string contents(200'000, '\0');
    // Multiples of 7 alone would repeat every 256 bytes and hide a read from the wrong block. The
    // second term shifts the pattern: byte 0 is 0, but byte 256 is 1793, which is 1 in its low
    // eight bits.
    for (std::size_t i = 0; i < contents.size(); ++i) contents[i] = static_cast<char>(i * 7 + i / 251);
    WriteFile(folder / "BIG.DAT", contents);
    host::HostDrive drive(folder.path(), std::nullopt);
    std::unique_ptr<machine::DosFile> file;
    ASSERT_EQ(drive.open("big.dat", DosAccess::ReadOnly, file), DosError::kNone);

    std::string read;
    std::vector<std::uint8_t> buffer(100'000);
    // The first four reads end at byte 65,535 and the fifth crosses 65,536. After the seventh,
    // 135,546 bytes are read, so the request for 100,000 gets the last 64,454 and the final one
    // gets none.
    const std::size_t sizes[] = {1, 1, 3, 65'530, 10, 70'000, 1, 100'000, 5};
    for (const std::size_t size : sizes) {
        std::size_t got = 0;
        ASSERT_EQ(file->read(std::span(buffer).first(size), got), DosError::kNone);
        // What was read so far gives the bytes still left, so this has to come before the append.
        EXPECT_EQ(got, std::min(size, contents.size() - read.size())) << "after " << read.size() << " bytes";
        read.append(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(got));
    }
    EXPECT_TRUE(read == contents);
    // Starts at 1 so that the zero checked below must have been written by the read.
    std::size_t got = 1;
    EXPECT_EQ(file->read(std::span(buffer).first(1), got), DosError::kNone);
    EXPECT_EQ(got, 0u);
}

// An opener that fails as the host would, and records the access asked for.
class FailingOpener final : public host::HostFileOpener {
public:
    explicit FailingOpener(int error) : error_(error) {}
    // Leaves the file pointer alone, as an open that fails has nothing to hand over.
    int open(const std::filesystem::path&, DosAccess access, std::unique_ptr<machine::DosFile>&) override {
        askedFor = access;
        return error_;
    }
    // The default differs from the ReadWrite the test asks for, so a match proves that the access
    // was passed on.
    DosAccess askedFor = DosAccess::ReadOnly;

private:
    int error_;
};

TEST(HostDrive, HostErrorsOnOpeningBecomeDosErrors) {
    Drives drives;
    const std::pair<int, std::uint16_t> cases[] = {
        {EROFS, DosError::kAccessDenied},      {EACCES, DosError::kAccessDenied},
        {EPERM, DosError::kAccessDenied},      {EISDIR, DosError::kAccessDenied},
        {EMFILE, DosError::kTooManyOpenFiles}, {ENFILE, DosError::kTooManyOpenFiles},
        {ENOENT, DosError::kFileNotFound},     {ENOTDIR, DosError::kPathNotFound},
        {ENXIO, DosError::kDriveNotReady},     {ENOMEDIUM, DosError::kDriveNotReady},
        {EIO, DosError::kReadFault},           {EOVERFLOW, DosError::kCriticalErrorBase + 12},
    };
    for (const auto& [hostError, dosError] : cases) {
        SCOPED_TRACE(std::strerror(hostError));
        // Declared before the drive that uses it, so it is destroyed after it.
        FailingOpener opener(hostError);
        host::HostDrive drive(drives.current.path(), drives.c.path(), opener);
        std::unique_ptr<machine::DosFile> file;
        // Lame.Snd exists, so the name resolves and the error can only come from the opener, even
        // for ENOENT.
        EXPECT_EQ(drive.open("Lame.Snd", DosAccess::ReadWrite, file), dosError);
        EXPECT_EQ(opener.askedFor, DosAccess::ReadWrite);
        EXPECT_EQ(host::DosErrorFromHost(hostError), dosError);
    }
}

}  // namespace

#pragma once
// The DOS drives on the host's file system. Relative names (and names from
// the root of the current drive) lie in the DOS current directory; "C:\..."
// lies under the folder mapped to drive C:, if any (else error 3, path not
// found); other drive letters are invalid (error 15). Each name component is
// matched in any case, as on DOS: the exact name first, else the first
// match of the folder's names in sorted order.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "machine/DosFileSystem.h"

namespace host {

// Opens a host file once the drive has found it; tests put in one that fails.
class HostFileOpener {
public:
    virtual ~HostFileOpener() = default;
    // Opens `path` with `access`; 0 and the file, or the errno value.
    virtual int open(const std::filesystem::path& path, machine::DosAccess access,
                     std::unique_ptr<machine::DosFile>& file) = 0;
};

// Whether two names are the same to DOS, which matches names in any case.
bool SameInAnyCase(std::string_view a, std::string_view b);

// The opener of real files: read-only or read-write as asked.
HostFileOpener& PosixFileOpener();

// An open that failed, kept for the host's own message after the program's.
struct FailedOpen {
    std::string dosName;
    std::string fileName;  // the DOS name's last component
    machine::DosAccess access = machine::DosAccess::ReadOnly;
    std::uint16_t dosError = 0;
    bool onDriveC = false;
    // The host folder the file was looked for in (on drive C:, empty when
    // there is no drive C:), and the file itself when it was found.
    std::filesystem::path folder;
    std::optional<std::filesystem::path> file;
    int hostError = 0;  // the errno value that opening the found file gave
};

// An open that succeeded: the DOS file name asked for and the host file.
struct OpenedFile {
    std::string fileName;
    std::filesystem::path file;
};

class HostDrive final : public machine::DosFileSystem {
public:
    HostDrive(std::filesystem::path currentDirectory, std::optional<std::filesystem::path> driveC,
              HostFileOpener& opener = PosixFileOpener());

    std::uint16_t open(std::string_view dosName, machine::DosAccess access,
                       std::unique_ptr<machine::DosFile>& file) override;
    // The host file a DOS name stands for, or the DOS error why there is none.
    std::uint16_t resolve(std::string_view dosName, std::filesystem::path& hostPath) const;
    // The opens that failed, leaving out a file's failures once a later open
    // of the same file name succeeded (a file sought in several places).
    const std::vector<FailedOpen>& failedOpens() const { return failedOpens_; }
    const std::vector<OpenedFile>& openedFiles() const { return openedFiles_; }

private:
    std::uint16_t lookUp(std::string_view dosName, std::filesystem::path& hostPath, FailedOpen& failure) const;
    void noteOpen(FailedOpen failure);

    std::filesystem::path currentDirectory_;
    std::optional<std::filesystem::path> driveC_;
    HostFileOpener& opener_;
    std::vector<FailedOpen> failedOpens_;
    std::vector<OpenedFile> openedFiles_;
};

}  // namespace host

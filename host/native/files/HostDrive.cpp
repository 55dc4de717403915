#include "host/native/files/HostDrive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <vector>

#include "host/native/files/DosErrorTable.h"

namespace host {

namespace {

namespace DosError = machine::DosError;
namespace fs = std::filesystem;

bool SameInAnyCase(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

// The entry of `folder` called `name` in any case; 0, or the errno value.
int FindEntry(const fs::path& folder, std::string_view name, fs::path& found) {
    std::error_code error;
    if (fs::exists(folder / name, error)) {
        found = folder / name;
        return 0;
    }
    std::vector<std::string> matches;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string entry = it->path().filename().string();
        if (SameInAnyCase(entry, name)) matches.push_back(entry);
    }
    if (error) return error.value();
    if (matches.empty()) return ENOENT;
    found = folder / *std::ranges::min_element(matches);
    return 0;
}

// The name's components, split at either slash, "." dropped and ".." going up.
std::vector<std::string_view> Components(std::string_view path) {
    std::vector<std::string_view> parts;
    while (!path.empty()) {
        const std::size_t cut = std::min(path.find_first_of("\\/"), path.size());
        const std::string_view part = path.substr(0, cut);
        path.remove_prefix(std::min(cut + 1, path.size()));
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }
    return parts;
}

class PosixFile final : public machine::DosFile {
public:
    explicit PosixFile(int fd) : fd_(fd) {}
    ~PosixFile() override { ::close(fd_); }

    std::uint16_t size(std::uint32_t& bytes) override {
        struct stat info{};
        if (::fstat(fd_, &info) != 0) return DosErrorFromHost(errno);
        bytes = static_cast<std::uint32_t>(
            std::min<std::uint64_t>(static_cast<std::uint64_t>(info.st_size), std::numeric_limits<std::uint32_t>::max()));
        return DosError::kNone;
    }

    std::uint16_t read(std::span<std::uint8_t> buffer, std::size_t& got) override {
        got = 0;
        while (got < buffer.size()) {
            const ssize_t n = ::read(fd_, buffer.data() + got, buffer.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return DosErrorFromHost(errno);
            if (n == 0) break;
            got += static_cast<std::size_t>(n);
        }
        return DosError::kNone;
    }

private:
    int fd_;
};

class RealFileOpener final : public HostFileOpener {
public:
    int open(const fs::path& path, machine::DosAccess access, std::unique_ptr<machine::DosFile>& file) override {
        const int mode = access == machine::DosAccess::ReadWrite ? O_RDWR : O_RDONLY;
        const int fd = ::open(path.c_str(), mode | O_CLOEXEC);
        if (fd < 0) return errno;
        struct stat info{};
        int error = ::fstat(fd, &info) != 0 ? errno : S_ISDIR(info.st_mode) ? EISDIR : 0;
        // DOS's read-only attribute: no write permission for anyone, so
        // root, whom the modes do not stop, is refused writing too.
        if (!error && access == machine::DosAccess::ReadWrite && (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
            error = EACCES;
        if (error) {
            ::close(fd);
            return error;
        }
        file = std::make_unique<PosixFile>(fd);
        return 0;
    }
};

}  // namespace

HostFileOpener& PosixFileOpener() {
    static RealFileOpener opener;
    return opener;
}

HostDrive::HostDrive(fs::path currentDirectory, std::optional<fs::path> driveC, HostFileOpener& opener)
    : currentDirectory_(std::move(currentDirectory)), driveC_(std::move(driveC)), opener_(opener) {}

std::uint16_t HostDrive::resolve(std::string_view dosName, fs::path& hostPath) const {
    fs::path folder = currentDirectory_;
    if (dosName.size() >= 2 && dosName[1] == ':') {
        if (dosName[0] != 'C' && dosName[0] != 'c') return DosError::kInvalidDrive;
        if (!driveC_) return DosError::kPathNotFound;
        folder = *driveC_;
        dosName.remove_prefix(2);
    }
    const std::vector<std::string_view> parts = Components(dosName);
    if (parts.empty()) return DosError::kPathNotFound;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const bool last = i + 1 == parts.size();
        fs::path found;
        if (const int error = FindEntry(folder, parts[i], found)) {
            // A folder missing on the way is a missing path, not a missing file.
            if (!last && (error == ENOENT || error == ENOTDIR)) return DosError::kPathNotFound;
            return DosErrorFromHost(error);
        }
        std::error_code ignored;
        const bool isFolder = fs::is_directory(found, ignored);
        if (!last && !isFolder) return DosError::kPathNotFound;
        if (last && isFolder) return DosError::kAccessDenied;
        folder = std::move(found);
    }
    hostPath = std::move(folder);
    return DosError::kNone;
}

std::uint16_t HostDrive::open(std::string_view dosName, machine::DosAccess access,
                              std::unique_ptr<machine::DosFile>& file) {
    fs::path hostPath;
    if (const std::uint16_t error = resolve(dosName, hostPath)) return error;
    if (const int error = opener_.open(hostPath, access, file)) return DosErrorFromHost(error);
    return DosError::kNone;
}

}  // namespace host

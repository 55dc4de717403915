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
#include <string_view>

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

// The opener of real files: read-only or read-write as asked.
HostFileOpener& PosixFileOpener();

class HostDrive final : public machine::DosFileSystem {
public:
    HostDrive(std::filesystem::path currentDirectory, std::optional<std::filesystem::path> driveC,
              HostFileOpener& opener = PosixFileOpener());

    std::uint16_t open(std::string_view dosName, machine::DosAccess access,
                       std::unique_ptr<machine::DosFile>& file) override;
    // The host file a DOS name stands for, or the DOS error why there is none.
    std::uint16_t resolve(std::string_view dosName, std::filesystem::path& hostPath) const;

private:
    std::filesystem::path currentDirectory_;
    std::optional<std::filesystem::path> driveC_;
    HostFileOpener& opener_;
};

}  // namespace host

#pragma once
// The DOS drives as the program sees them. The machine knows only DOS names
// and DOS error numbers; the host maps the names onto its own files.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

namespace machine {

// DOS error numbers the file layer reports (0 is success).
namespace DosError {
inline constexpr std::uint16_t kNone = 0;
inline constexpr std::uint16_t kFileNotFound = 2;
inline constexpr std::uint16_t kPathNotFound = 3;
inline constexpr std::uint16_t kTooManyOpenFiles = 4;
inline constexpr std::uint16_t kAccessDenied = 5;
inline constexpr std::uint16_t kInvalidHandle = 6;
inline constexpr std::uint16_t kInvalidDrive = 15;
// A critical error (INT 24h) failed with the runtime's 150 plus its code.
inline constexpr std::uint16_t kCriticalErrorBase = 150;
inline constexpr std::uint16_t kDriveNotReady = kCriticalErrorBase + 2;
inline constexpr std::uint16_t kReadFault = kCriticalErrorBase + 4;
}  // namespace DosError

enum class DosAccess : std::uint8_t { ReadOnly, ReadWrite };

class DosFile {
public:
    virtual ~DosFile() = default;
    // The file's size in bytes, or a DOS error.
    virtual std::uint16_t size(std::uint32_t& bytes) = 0;
    // Reads up to buffer.size() bytes from the current position; `got` says
    // how many came. Reading at the end gives 0 bytes and no error, as DOS does.
    virtual std::uint16_t read(std::span<std::uint8_t> buffer, std::size_t& got) = 0;
};

class DosFileSystem {
public:
    virtual ~DosFileSystem() = default;
    // Opens a file by its DOS name ("Lame.Snd", "C:\KQ\Graph\EGAVGA.BGI"),
    // relative names in the current directory, letters matched in any case.
    virtual std::uint16_t open(std::string_view dosName, DosAccess access, std::unique_ptr<DosFile>& file) = 0;
};

}  // namespace machine

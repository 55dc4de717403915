#pragma once
// A file as the runtime holds it: opened through DOS by its DOS name, read
// byte by byte or in blocks. Every operation takes the machine's DOS time and
// returns an error number, 0 on success.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

namespace platform {

// How a file is opened, as the DOS open call takes it.
enum class DosAccess : std::uint8_t { ReadOnly, ReadWrite };

// The runtime's own error for a read that finds fewer bytes than it asked for.
inline constexpr std::uint16_t kDiskReadError = 100;
// The runtime's error for an operation on a file that is not open.
inline constexpr std::uint16_t kFileNotOpen = 103;

class DosFile {
public:
    DosFile();
    ~DosFile();
    DosFile(const DosFile&) = delete;
    DosFile& operator=(const DosFile&) = delete;

    std::uint16_t open(std::string_view dosName, DosAccess access);
    std::uint16_t size(std::uint32_t& bytes);
    // One byte; kDiskReadError at the end of the file.
    std::uint16_t readByte(std::uint8_t& byte);
    // Up to buffer.size() bytes in one DOS call; `got` says how many came.
    std::uint16_t readBlock(std::span<std::uint8_t> buffer, std::size_t& got);
    std::uint16_t close();
    bool isOpen() const { return file_ != nullptr; }

private:
    struct OpenFile;  // the drive's file behind this one
    std::unique_ptr<OpenFile> file_;
};

}  // namespace platform

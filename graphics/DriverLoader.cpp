/*
 * Finds the driver file, reads it whole and hands the bytes to ParseDriverFile, reducing every
 * outcome to one graphics result code. The caller's ParsedDriverFile is written only after a
 * complete read; earlier failures leave it as it was.
 */
#include "graphics/DriverLoader.h"

#include <string>
#include <vector>

#include "graphics/Graph.h"
#include "platform/DosFile.h"

namespace graphics {
namespace {

// A driver is loaded into one real-mode segment: a larger file is none of ours.
constexpr std::uint32_t kLargestDriverFile = 0xFFFF;

std::string PathInDirectory(std::string_view directory) {
    std::string path(directory);
    // "C:\KQ" gains a backslash, but "D:" does not, so it still means that drive's current
    // directory.
    if (!path.empty() && path.back() != '\\' && path.back() != ':') path += '\\';
    return path + std::string(kDriverFileName);
}

bool OpenDriverFile(std::string_view directory, platform::DosFile& file) {
    // Any failed open in the directory, not just a missing file, falls through to the bare name.
    if (!directory.empty() && file.open(PathInDirectory(directory), platform::DosAccess::ReadOnly) == 0) return true;
    return file.open(kDriverFileName, platform::DosAccess::ReadOnly) == 0;
}

std::int16_t ReadOpenFile(platform::DosFile& file, std::vector<std::uint8_t>& bytes) {
    std::uint32_t size = 0;
    if (file.size(size) != 0) return grIOerror;
    // Tested before the resize, so the limit also bounds the allocation.
    if (size > kLargestDriverFile) return grInvalidDriver;
    bytes.resize(size);
    std::size_t got = 0;
    if (file.readBlock(bytes, got) != 0) return grIOerror;
    if (got != size) return grInvalidDriver;  // the file ended early
    return grOk;
}

}  // namespace

std::int16_t LoadDriverFile(std::string_view directory, ParsedDriverFile& parsed) {
    platform::DosFile file;
    if (!OpenDriverFile(directory, file)) return grFileNotFound;
    std::vector<std::uint8_t> bytes;
    const std::int16_t read = ReadOpenFile(file, bytes);
    file.close();
    if (read != grOk) return read;
    parsed = ParseDriverFile(bytes);
    return parsed.result;
}

}  // namespace graphics

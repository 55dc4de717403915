#pragma once
// Finding and reading the driver file EGAVGA.BGI through DOS.

#include <cstdint>
#include <string_view>

#include "graphics/DriverFile.h"

namespace graphics {

// The file's DOS name.
inline constexpr std::string_view kDriverFileName = "EGAVGA.BGI";

// Seeks the driver file in `directory`, then in the current directory, and
// reads it: grOk with the file's contents in `parsed`, grFileNotFound when it
// is in neither, grIOerror when DOS cannot read it, grInvalidDriver when it
// is not a driver file.
std::int16_t LoadDriverFile(std::string_view directory, ParsedDriverFile& parsed);

}  // namespace graphics

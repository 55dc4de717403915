#pragma once
// The graphics library's state, carried from call to call for the whole run.

#include <cstdint>

#include "graphics/Graph.h"

namespace graphics {

// The dot pattern of DottedLn: two pixels on, two off, stepped once per pixel
// position along the line's major axis from its first end, bit 15 first.
inline constexpr std::uint16_t kDottedPattern = 0xCCCC;
inline constexpr std::uint16_t kSolidPattern = 0xFFFF;

struct LineStyle {
    std::uint16_t style = SolidLn;
    std::uint16_t pattern = kSolidPattern;
    std::uint16_t thickness = NormWidth;
};

struct TextStyle {
    std::uint16_t font = DefaultFont;
    std::uint16_t direction = HorizDir;
    std::uint16_t size = 1;
};

struct LibraryState {
    bool initialised = false;
    std::uint8_t colour = 15;  // a palette entry
    LineStyle line;
    TextStyle text;
    std::int16_t x = 0;  // the current position
    std::int16_t y = 0;
    std::int16_t result = grOk;
};

// The one state of the library.
LibraryState& Library();

}  // namespace graphics

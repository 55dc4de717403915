#pragma once
// Drawing a character cell of the default font into video memory: each font
// pixel becomes a size x size block, clipped pixel by pixel at the screen's edges.

#include <cstdint>

#include "platform/Video.h"

namespace graphics {

// Draws the glyph of `c` with its cell's top left corner at (x, y); returns
// the number of pixels written.
std::uint32_t DrawGlyph(platform::VideoMemory& memory, std::int32_t x, std::int32_t y, unsigned char c, int size,
                        std::uint8_t colour);

}  // namespace graphics

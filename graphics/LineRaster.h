#pragma once
// Rasterising one line into video memory, clipped to the screen.
//
// The line from (x1, y1) to (x2, y2) has L + 1 pixel positions, L the larger
// of |dx| and |dy|. Position i (0 to L) steps i pixels from the first end
// along the major axis and round(i * minor / L) along the minor one, halves
// rounded up. Clipping keeps exactly the positions that lie on the screen,
// found by solving for the range of i, so a clipped line is the on-screen
// part of the whole line, pixel for pixel, and the dot pattern keeps its
// phase from the first end even when that end lies off the screen.

#include <array>
#include <cstdint>
#include <span>

#include "platform/Video.h"

namespace graphics {

struct LineWork {
    std::uint32_t positions = 0;  // on-screen pixel positions stepped through
    std::uint32_t pixels = 0;     // pixels written: the positions the pattern lights
};

// The lit on-screen pixels of one line, in the order of its positions, and
// the work that found them. The on-screen part steps along one screen axis,
// so it has at most a screen's width of positions.
struct LinePixels {
    std::array<platform::PixelPlace, platform::kScreenWidth> places;
    LineWork work;
    std::span<const platform::PixelPlace> lit() const { return std::span(places).first(work.pixels); }
};

// Finds the on-screen part of the line; position i is lit when bit 15 - (i mod 16)
// of `pattern` is set. The ends lie at most 2^20 apart along each axis (the
// library's 16-bit coordinates, and its thick copies a pixel beside them).
void RasteriseClippedLine(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, std::uint16_t pattern,
                          LinePixels& line);
// Draws it.
LineWork DrawClippedLine(platform::VideoMemory& memory, std::int32_t x1, std::int32_t y1, std::int32_t x2,
                         std::int32_t y2, std::uint8_t colour, std::uint16_t pattern);

// Whether both ends lie on the screen, and with them the whole line: a
// line moved by (dx, dy) whose ends lie on the screen too has the pixels
// of this one, moved.
bool LiesOnScreen(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);
void MoveLine(LinePixels& line, int dx, int dy);

}  // namespace graphics

// Line drawing and the current position.
#include <cstdlib>

#include "graphics/Graph.h"
#include "graphics/LibraryCall.h"
#include "graphics/LibraryState.h"
#include "graphics/LineRaster.h"
#include "platform/Video.h"

namespace graphics {
namespace {

// Draws one line of a (possibly thick) line and takes its time: a step for
// every on-screen position, a write for every pixel lit.
void DrawAndSpend(const LinePixels& line) {
    platform::ScreenMemory().plot(line.lit(), Library().colour);
    platform::SpendDrawing({.lineSteps = line.work.positions, .pixelWrites = line.work.pixels, .fillBytes = 0});
}

void DrawLineAndSpend(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, LinePixels& line) {
    RasteriseClippedLine(x1, y1, x2, y2, Library().line.pattern, line);
    DrawAndSpend(line);
}

}  // namespace

void SetLineStyle(std::uint16_t style, std::uint16_t pattern, std::uint16_t thickness) {
    EnterDrawingCall("SetLineStyle", style, pattern, thickness);
    // The pattern argument matters only for a user-defined style, which this
    // library does not offer.
    if ((style != SolidLn && style != DottedLn) || (thickness != NormWidth && thickness != ThickWidth)) {
        Library().result = grError;
        return;
    }
    Library().line = LineStyle{
        .style = style,
        .pattern = style == DottedLn ? kDottedPattern : kSolidPattern,
        .thickness = thickness,
    };
}

void Line(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) {
    EnterDrawingCall("Line", x1, y1, x2, y2);
    LinePixels line;
    DrawLineAndSpend(x1, y1, x2, y2, line);
    if (Library().line.thickness != ThickWidth) return;
    // A thick line is three lines: the copies lie across the major axis.
    const bool shallow = std::abs(x2 - x1) >= std::abs(y2 - y1);
    const int dx = shallow ? 0 : 1;
    const int dy = shallow ? 1 : 0;
    // Copies that lie on the screen whole, beside a line that does, are
    // that line moved; only clipping makes them lines of their own.
    if (LiesOnScreen(x1, y1, x2, y2) && LiesOnScreen(x1 - dx, y1 - dy, x2 - dx, y2 - dy) &&
        LiesOnScreen(x1 + dx, y1 + dy, x2 + dx, y2 + dy)) {
        MoveLine(line, -dx, -dy);
        DrawAndSpend(line);
        MoveLine(line, 2 * dx, 2 * dy);
        DrawAndSpend(line);
        return;
    }
    DrawLineAndSpend(x1 - dx, y1 - dy, x2 - dx, y2 - dy, line);
    DrawLineAndSpend(x1 + dx, y1 + dy, x2 + dx, y2 + dy, line);
}

void MoveTo(std::int16_t x, std::int16_t y) {
    EnterDrawingCall("MoveTo", x, y);
    Library().x = x;
    Library().y = y;
}

std::int16_t GetX() {
    EnterLibrary("GetX", Returns{Library().x});
    return Library().x;
}

std::int16_t GetY() {
    EnterLibrary("GetY", Returns{Library().y});
    return Library().y;
}

}  // namespace graphics

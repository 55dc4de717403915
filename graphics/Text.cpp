// Text in the default font.
#include "graphics/DefaultFont.h"
#include "graphics/Graph.h"
#include "graphics/LibraryCall.h"
#include "graphics/LibraryState.h"
#include "graphics/TextRaster.h"
#include "platform/Video.h"

namespace graphics {
namespace {

constexpr std::uint16_t kLargestTextSize = 10;

}  // namespace

void SetTextStyle(std::uint16_t font, std::uint16_t direction, std::uint16_t size) {
    EnterDrawingCall("SetTextStyle", font, direction, size);
    // The driver carries only the bitmap font, drawn horizontally.
    if (font != DefaultFont || direction != HorizDir || size == 0 || size > kLargestTextSize) {
        Library().result = grError;
        return;
    }
    Library().text = TextStyle{.font = font, .direction = direction, .size = size};
}

void OutTextXY(std::int16_t x, std::int16_t y, std::string_view text) {
    EnterDrawingCall("OutTextXY", x, y, text);
    const LibraryState& state = Library();
    const int size = state.text.size;
    std::int32_t cellLeft = x;
    // Cell by cell, each cell's time taken as it is drawn.
    for (const char c : text) {
        const std::uint32_t pixels =
            DrawGlyph(platform::ScreenMemory(), cellLeft, y, static_cast<unsigned char>(c), size, state.colour);
        platform::SpendDrawing({.lineSteps = 0, .pixelWrites = pixels, .fillBytes = 0});
        cellLeft += kGlyphSize * size;
    }
}

}  // namespace graphics

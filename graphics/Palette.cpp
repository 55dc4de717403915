// Palette entries and colour registers.
#include "graphics/Graph.h"
#include "graphics/LibraryCall.h"
#include "platform/Video.h"

namespace graphics {
namespace {

// The DAC keeps the top six bits of each 8-bit level: 255 becomes 63, 3 becomes 0.
std::uint8_t DacLevel(std::int16_t level) { return static_cast<std::uint8_t>((level & 0xFF) >> 2); }

}  // namespace

void SetPalette(std::uint16_t entry, std::int16_t colourRegister) {
    EnterLibrary("SetPalette", entry, colourRegister);
    if (!DriverLoaded()) return;  // without a driver the call is ignored, not an error
    // The attribute controller keeps four bits of the entry and six of the register.
    platform::SetPaletteEntry(entry, static_cast<std::uint8_t>(colourRegister));
}

void SetRGBPalette(std::int16_t colourRegister, std::int16_t red, std::int16_t green, std::int16_t blue) {
    EnterDrawingCall("SetRGBPalette", colourRegister, red, green, blue);
    platform::SetColourRegister(colourRegister & 0xFF, DacLevel(red), DacLevel(green), DacLevel(blue));
}

}  // namespace graphics

// Palette entries and colour registers.
#include "graphics/Graph.h"
#include "graphics/LibraryCall.h"
#include "platform/Machine.h"

namespace graphics {
namespace {

// The DAC keeps the top six bits of each 8-bit level: 255 becomes 63, 3 becomes 0.
std::uint8_t DacLevel(std::int16_t level) { return static_cast<std::uint8_t>((level & 0xFF) >> 2); }

// The modelled video BIOS changes the palette only during the vertical
// retrace, unless the machine's palette timing says it does so at once. That
// wait is what paces the caption fades and the spoke chases, which have no
// pacing of their own: one palette step a frame.
void WaitForVerticalRetrace(const machine::Machine& m) {
    if (!m.paletteWaitsForRetrace()) return;
    platform::Spend(machine::VgaDisplay::NextVerticalRetrace(m.now()) - m.now());
}

}  // namespace

void SetPalette(std::uint16_t entry, std::int16_t colourRegister) {
    EnterLibrary("SetPalette", entry, colourRegister);
    if (!DriverLoaded()) return;  // without a driver the call is ignored, not an error
    machine::Machine& m = platform::BoundMachine();
    WaitForVerticalRetrace(m);
    // The attribute controller keeps four bits of the entry and six of the register.
    DisplayNow().setPaletteEntry(m.now(), entry, static_cast<std::uint8_t>(colourRegister));
    platform::Spend(m.profile().paletteEntryWrite);
}

void SetRGBPalette(std::int16_t colourRegister, std::int16_t red, std::int16_t green, std::int16_t blue) {
    EnterDrawingCall("SetRGBPalette", colourRegister, red, green, blue);
    machine::Machine& m = platform::BoundMachine();
    WaitForVerticalRetrace(m);
    DisplayNow().setColourRegister(m.now(), colourRegister & 0xFF,
                                   machine::Rgb6{DacLevel(red), DacLevel(green), DacLevel(blue)});
    platform::Spend(m.profile().colourRegisterWrite);
}

}  // namespace graphics

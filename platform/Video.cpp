#include "platform/Video.h"

#include "platform/MachineBinding.h"

namespace platform {
namespace {

using machine::VgaDisplay;

static_assert(kScreenWidth == VgaDisplay::kWidth && kScreenHeight == VgaDisplay::kHeight);
static_assert(kScreenColours == VgaDisplay::kPaletteEntries);

// The bound machine's display, each write stamped with the moment it is made.
class BoundScreenMemory final : public VideoMemory {
public:
    void plot(std::span<const PixelPlace> pixels, std::uint8_t entry) override {
        machine::Machine& m = BoundMachine();
        m.display().plotAll(m.now(), pixels, entry);
    }
    void fill(std::span<const PixelSpan> spans, std::uint8_t entry) override {
        machine::Machine& m = BoundMachine();
        m.display().fillAll(m.now(), spans, entry);
    }
};

// The modelled video BIOS changes the palette only during the vertical
// retrace, unless the machine's palette timing says it does so at once. That
// wait is what paces the caption fades and the spoke chases, which have no
// pacing of their own: one palette step a frame.
void WaitForVerticalRetrace(const machine::Machine& m) {
    if (!m.paletteWaitsForRetrace()) return;
    Spend(VgaDisplay::NextVerticalRetrace(m.now()) - m.now());
}

// Made at compile time: the library asks for it on every line it draws.
constinit BoundScreenMemory screenMemory;

}  // namespace

VideoMemory& ScreenMemory() { return screenMemory; }

void SetVideoMode() {
    machine::Machine& m = BoundMachine();
    m.display().setGraphicsMode(m.now());
    Spend(m.profile().modeSet);
}

void SetPaletteEntry(int entry, std::uint8_t colourRegister) {
    machine::Machine& m = BoundMachine();
    WaitForVerticalRetrace(m);
    m.display().setPaletteEntry(m.now(), entry, colourRegister);
    Spend(m.profile().paletteEntryWrite);
}

void SetColourRegister(int colourRegister, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    machine::Machine& m = BoundMachine();
    WaitForVerticalRetrace(m);
    m.display().setColourRegister(m.now(), colourRegister, machine::Rgb6{red, green, blue});
    Spend(m.profile().colourRegisterWrite);
}

void SpendLibraryCall() {
    machine::Machine& m = BoundMachine();
    m.graphicsCalled();
    Spend(m.profile().graphicsCall);
}

void SpendDrawing(const DrawingWork& work) {
    const machine::SpeedProfile& profile = BoundMachine().profile();
    Spend(work.lineSteps * profile.lineStep + work.pixelWrites * profile.pixelWrite +
          work.fillBytes * profile.videoFillByte);
}

}  // namespace platform

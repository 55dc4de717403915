// The drawing colour and clearing the screen.
#include "graphics/Graph.h"
#include "graphics/LibraryCall.h"
#include "graphics/LibraryState.h"
#include "platform/Machine.h"

namespace graphics {
namespace {

// Planar 640x480x16: each plane holds 640 / 8 bytes a row, and a clear writes
// all four planes at once, so a row costs 80 byte writes.
constexpr int kBytesPerRow = machine::VgaDisplay::kWidth / 8;

}  // namespace

void SetColor(std::uint16_t colour) {
    EnterDrawingCall("SetColor", colour);
    // Four planes: a pixel holds the low four bits of the colour.
    Library().colour = static_cast<std::uint8_t>(colour & 0x0F);
}

void ClearDevice() {
    EnterDrawingCall("ClearDevice");
    // Row by row, each row's time taken before the next, so a frame scanned
    // during the clear shows the screen half cleared, as on the card.
    const machine::MachineTime rowTime = kBytesPerRow * platform::BoundMachine().profile().videoFillByte;
    for (int y = 0; y < machine::VgaDisplay::kHeight; ++y) {
        DisplayNow().fillRow(y, 0);
        platform::Spend(rowTime);
    }
    Library().x = 0;
    Library().y = 0;
}

}  // namespace graphics

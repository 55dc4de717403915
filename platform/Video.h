#pragma once
// The VGA card as the graphics library drives it in mode 640x480 with 16
// colours: its video memory, the video BIOS calls that set the mode and the
// palette, and the time the library's own drawing work takes on this PC.

#include <cstdint>

namespace platform {

inline constexpr int kScreenWidth = 640;
inline constexpr int kScreenHeight = 480;
inline constexpr int kScreenColours = 16;  // palette entries

// Video memory, one palette entry per pixel. Each write lands at the moment
// it is made, so a frame the card shows meanwhile has the drawing as far as
// it got. Coordinates must lie on the screen.
class VideoMemory {
public:
    virtual ~VideoMemory() = default;
    virtual void plot(int x, int y, std::uint8_t entry) = 0;
    // Pixels firstX to lastX of row y; none when firstX > lastX.
    virtual void fillSpan(int y, int firstX, int lastX, std::uint8_t entry) = 0;
};

// The video memory of the PC the program runs on.
VideoMemory& ScreenMemory();

// Video BIOS calls, each taking the time the PC takes for it. Mode
// 640x480x16 clears video memory and sets the default palette. A BIOS that
// waits for the vertical retrace before a palette change waits first.
void SetVideoMode();
void SetPaletteEntry(int entry, std::uint8_t colourRegister);
void SetColourRegister(int colourRegister, std::uint8_t red, std::uint8_t green, std::uint8_t blue);  // 6-bit levels

// The library's own work, which the PC takes time for.
struct DrawingWork {
    std::uint32_t lineSteps = 0;    // pixel positions stepped through along a line
    std::uint32_t pixelWrites = 0;  // pixels written one at a time
    std::uint32_t fillBytes = 0;    // bytes of a fill, all four planes at once
};
// Entering the library: dispatch, argument checks and clipping.
void SpendLibraryCall();
void SpendDrawing(const DrawingWork& work);

}  // namespace platform

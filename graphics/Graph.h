#pragma once
// The graphics library the intro draws with: 640x480 with 16 colours,
// x rightwards and y downwards from (0, 0) at the top left.
//
// Until InitGraph has loaded the driver, every call except SetPalette
// (ignored), GetX, GetY, GraphResult and InitGraph writes "BGI Error:
// Graphics not initialized (use InitGraph)" and ends the program with exit
// code 1. Each call takes the time its work takes on the PC and, when calls
// are traced, reports "Name arguments" as it begins.

#include <cstdint>
#include <string_view>

namespace graphics {

// Drivers and modes.
inline constexpr std::int16_t VGA = 9;
inline constexpr std::int16_t VGAHi = 2;  // 640x480, 16 colours
// Fonts and directions.
inline constexpr std::uint16_t DefaultFont = 0;  // the 8x8 bitmap font
inline constexpr std::uint16_t HorizDir = 0;
// Line styles and widths.
inline constexpr std::uint16_t SolidLn = 0;
inline constexpr std::uint16_t DottedLn = 1;
inline constexpr std::uint16_t NormWidth = 1;
inline constexpr std::uint16_t ThickWidth = 3;
// Results.
inline constexpr std::int16_t grOk = 0;
inline constexpr std::int16_t grNoInitGraph = -1;
inline constexpr std::int16_t grFileNotFound = -3;
inline constexpr std::int16_t grInvalidDriver = -4;
inline constexpr std::int16_t grInvalidMode = -10;
inline constexpr std::int16_t grError = -11;
inline constexpr std::int16_t grIOerror = -12;  // DOS could not read the driver file

// Sets the mode; the driver file EGAVGA.BGI is sought in `driverPath`, then in
// the current directory. On failure `driver` and GraphResult take a negative code.
void InitGraph(std::int16_t& driver, std::int16_t& mode, std::string_view driverPath);
// The result of the last operation that sets one; reading it resets it to grOk.
std::int16_t GraphResult();

// The palette entry later lines and text are drawn in.
void SetColor(std::uint16_t colour);
// DefaultFont, HorizDir and a size of 1 to 10: cells of 8 * size pixels square.
void SetTextStyle(std::uint16_t font, std::uint16_t direction, std::uint16_t size);
// Draws `text` with the first cell's top left corner at (x, y), clipped to the screen.
void OutTextXY(std::int16_t x, std::int16_t y, std::string_view text);
// The whole screen to entry 0, row by row; the current position to (0, 0).
void ClearDevice();
// SolidLn or DottedLn, NormWidth or ThickWidth; the pattern is not used by these styles.
void SetLineStyle(std::uint16_t style, std::uint16_t pattern, std::uint16_t thickness);
// A line in the current colour and style, clipped to the screen; the current position stays.
void Line(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2);
// Sets the current position; GetX and GetY read it.
void MoveTo(std::int16_t x, std::int16_t y);
std::int16_t GetX();
std::int16_t GetY();
// Points a palette entry at a colour register; ignored before InitGraph.
void SetPalette(std::uint16_t entry, std::int16_t colourRegister);
// Sets a colour register from levels 0-255, keeping each level divided by 4.
void SetRGBPalette(std::int16_t colourRegister, std::int16_t red, std::int16_t green, std::int16_t blue);

// The library's state as the runtime sets it at program start.
void ResetGraphicsLibrary();

}  // namespace graphics

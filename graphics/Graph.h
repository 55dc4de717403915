#pragma once
// The graphics library the intro draws with: 640x480 with 16 colours,
// x rightwards and y downwards from (0, 0) at the top left.

#include <cstdint>
#include <string_view>

namespace graphics {

// Drivers and modes.
inline constexpr std::int16_t VGA = 9;
inline constexpr std::int16_t VGAHi = 2;   // 640x480, 16 colours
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

// Sets the mode; the driver file EGAVGA.BGI is sought in `driverPath`, then in
// the current directory. On failure `driver` and GraphResult take a negative code.
void InitGraph(std::int16_t& driver, std::int16_t& mode, std::string_view driverPath);
// The result of the last operation that sets one; reading it resets it to grOk.
std::int16_t GraphResult();

void SetColor(std::uint16_t colour);
void SetTextStyle(std::uint16_t font, std::uint16_t direction, std::uint16_t size);
void OutTextXY(std::int16_t x, std::int16_t y, std::string_view text);
void ClearDevice();
void SetLineStyle(std::uint16_t style, std::uint16_t pattern, std::uint16_t thickness);
void Line(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2);
void MoveTo(std::int16_t x, std::int16_t y);
std::int16_t GetX();
std::int16_t GetY();
void SetPalette(std::uint16_t entry, std::int16_t colourRegister);
void SetRGBPalette(std::int16_t colourRegister, std::int16_t red, std::int16_t green, std::int16_t blue);

// The library's state as the runtime sets it at program start.
void ResetGraphicsLibrary();

}  // namespace graphics

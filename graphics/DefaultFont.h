#pragma once
// The library's 8x8 bitmap font: one glyph for each printable ASCII
// character, 0x20 to 0x7E, drawn for this library.
//
// A glyph is eight bytes, the top row first; bit 7 of a byte is the leftmost
// pixel. Capitals and digits stand on rows 0-6, small letters on rows 2-6,
// and the descenders of g, j, p, q and y reach row 7; column 7 stays empty so
// that neighbouring cells keep a gap.

#include <cstdint>
#include <span>

namespace graphics {

inline constexpr int kGlyphSize = 8;  // pixels across and down

// The glyph of `c`; characters outside 0x20-0x7E give a blank glyph.
std::span<const std::uint8_t, kGlyphSize> DefaultFontGlyph(unsigned char c);

}  // namespace graphics

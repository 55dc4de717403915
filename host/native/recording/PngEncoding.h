#pragma once
// PNG files of 0x00RRGGBB pictures. A picture of at most 16 colours (every
// frame of the 16-colour mode) is stored with a 4-bit palette, of at most 256
// with an 8-bit one, else as RGB: small files, quick to compress.

#include <cstdint>
#include <span>
#include <vector>

namespace host {

// The PNG file of a `width` x `height` picture, rows top to bottom.
std::vector<std::uint8_t> EncodePng(int width, int height, std::span<const std::uint32_t> pixels);

}  // namespace host

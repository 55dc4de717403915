#pragma once
// Turns the display's 0x00RRGGBB frame into the picture the video encoder
// takes, without a general-purpose scaler: RGB words are copied as they are,
// and 4:2:0 YUV is made by nearest-neighbour scaling by a whole factor with
// BT.601 studio-range levels. At an even factor every 2x2 block of the
// picture, the area one chroma sample covers, lies inside one display pixel,
// so the thin coloured lines keep their colour exactly; at an odd factor a
// chroma sample averages the display pixels under its block.

#include <cstdint>
#include <span>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

namespace host {

// BT.601 studio-range levels of one 0x00RRGGBB colour.
struct YuvLevels {
    std::uint8_t y = 0;
    std::uint8_t u = 0;
    std::uint8_t v = 0;
};
YuvLevels YuvOf(std::uint32_t rgb);

// Fills `picture` (its format, width and height set, its buffers allocated)
// from `pixels`, a `width` x `height` frame; the picture is `scale` times as
// wide and high. Formats: AV_PIX_FMT_0RGB32 (scale 1) and AV_PIX_FMT_YUV420P.
// Given the frame the picture already shows as `previous`, only the rows that
// differ from it are converted (YUV); empty converts every row.
void FillPicture(std::span<const std::uint32_t> pixels, std::span<const std::uint32_t> previous, int width, int height,
                 int scale, AVFrame& picture);

}  // namespace host

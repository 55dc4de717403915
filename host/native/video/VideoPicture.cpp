#include "host/native/video/VideoPicture.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <iterator>
#include <vector>

namespace host {
namespace {

// A frame shows a handful of colours in long runs, so each row remembers the
// last colour it converted.
class LevelsOfRow {
public:
    const YuvLevels& operator()(std::uint32_t rgb) {
        if (rgb != lastColour_) {
            lastColour_ = rgb;
            last_ = YuvOf(rgb);
        }
        return last_;
    }

private:
    std::uint32_t lastColour_ = 0;
    YuvLevels last_ = YuvOf(0);
};

void FillRgb(std::span<const std::uint32_t> pixels, int width, int height, AVFrame& picture) {
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
    for (int y = 0; y < height; ++y)
        std::memcpy(picture.data[0] + static_cast<std::ptrdiff_t>(y) * picture.linesize[0],
                    pixels.data() + static_cast<std::size_t>(y) * width, rowBytes);
}

// One row of luma, each level repeated kScale times; the factor is a
// constant so the repeat becomes plain stores.
template <int kScale>
void WidenLuma(const std::uint32_t* row, int width, std::uint8_t* luma) {
    LevelsOfRow levels;
    for (int x = 0; x < width; ++x) {
        const std::uint8_t level = levels(row[x]).y;
        for (int copy = 0; copy < kScale; ++copy) luma[x * kScale + copy] = level;
    }
}

using LumaWidener = void (*)(const std::uint32_t*, int, std::uint8_t*);
constexpr LumaWidener kLumaWideners[] = {WidenLuma<1>, WidenLuma<2>, WidenLuma<3>,
                                         WidenLuma<4>, WidenLuma<5>, WidenLuma<6>};

void FillYuv420(std::span<const std::uint32_t> pixels, int width, int height, int scale, AVFrame& picture) {
    assert(scale >= 1 && scale <= static_cast<int>(std::size(kLumaWideners)));
    const int outWidth = width * scale;
    const int outHeight = height * scale;
    std::vector<std::uint8_t> lumaRow(static_cast<std::size_t>(outWidth));
    for (int y = 0; y < height; ++y) {
        kLumaWideners[scale - 1](pixels.data() + static_cast<std::size_t>(y) * width, width, lumaRow.data());
        for (int copy = 0; copy < scale; ++copy)
            std::memcpy(picture.data[0] + static_cast<std::ptrdiff_t>(y * scale + copy) * picture.linesize[0],
                        lumaRow.data(), lumaRow.size());
    }
    // Each chroma sample covers picture pixels 2cx, 2cx + 1 across and 2cy,
    // 2cy + 1 down, which show display pixels (2cx) / scale and (2cx + 1) / scale.
    for (int cy = 0; cy < outHeight / 2; ++cy) {
        const std::uint32_t* top = pixels.data() + static_cast<std::size_t>(2 * cy / scale) * width;
        const std::uint32_t* bottom = pixels.data() + static_cast<std::size_t>((2 * cy + 1) / scale) * width;
        std::uint8_t* u = picture.data[1] + static_cast<std::ptrdiff_t>(cy) * picture.linesize[1];
        std::uint8_t* v = picture.data[2] + static_cast<std::ptrdiff_t>(cy) * picture.linesize[2];
        LevelsOfRow levels;
        for (int cx = 0; cx < outWidth / 2; ++cx) {
            const int left = 2 * cx / scale;
            const int right = (2 * cx + 1) / scale;
            if (left == right && top == bottom) {
                const YuvLevels& one = levels(top[left]);
                u[cx] = one.u;
                v[cx] = one.v;
                continue;
            }
            const YuvLevels a = YuvOf(top[left]), b = YuvOf(top[right]), c = YuvOf(bottom[left]),
                            d = YuvOf(bottom[right]);
            u[cx] = static_cast<std::uint8_t>((a.u + b.u + c.u + d.u + 2) / 4);
            v[cx] = static_cast<std::uint8_t>((a.v + b.v + c.v + d.v + 2) / 4);
        }
    }
}

}  // namespace

YuvLevels YuvOf(std::uint32_t rgb) {
    const int r = static_cast<int>(rgb >> 16 & 0xFF);
    const int g = static_cast<int>(rgb >> 8 & 0xFF);
    const int b = static_cast<int>(rgb & 0xFF);
    // The integer form of Y = 16 + 219 * (0.299 R + 0.587 G + 0.114 B) / 255
    // and of the colour differences scaled to 224 levels.
    return {static_cast<std::uint8_t>(((66 * r + 129 * g + 25 * b + 128) >> 8) + 16),
            static_cast<std::uint8_t>(((-38 * r - 74 * g + 112 * b + 128) >> 8) + 128),
            static_cast<std::uint8_t>(((112 * r - 94 * g - 18 * b + 128) >> 8) + 128)};
}

void FillPicture(std::span<const std::uint32_t> pixels, int width, int height, int scale, AVFrame& picture) {
    assert(pixels.size() == static_cast<std::size_t>(width) * height);
    assert(picture.width == width * scale && picture.height == height * scale);
    if (picture.format == AV_PIX_FMT_0RGB32) {
        assert(scale == 1);
        FillRgb(pixels, width, height, picture);
    } else {
        assert(picture.format == AV_PIX_FMT_YUV420P);
        FillYuv420(pixels, width, height, scale, picture);
    }
}

}  // namespace host

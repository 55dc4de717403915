// The recorder's own picture conversion: levels of known colours, and
// nearest-neighbour scaling whose chroma keeps a lone pixel's colour at an
// even factor and averages at an odd one.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "host/native/video/VideoFfmpeg.h"
#include "host/native/video/VideoPicture.h"

namespace recording_test {
namespace {

using host::YuvOf;

// Against the defining formulas: within one level of them, and exact at black and white.
TEST(VideoPicture, ColoursGetTheirStudioRangeLevels) {
    EXPECT_EQ(YuvOf(0x000000).y, 16);
    EXPECT_EQ(YuvOf(0xFFFFFF).y, 235);
    EXPECT_EQ(YuvOf(0xFFFFFF).u, 128);
    EXPECT_EQ(YuvOf(0x000000).v, 128);
    std::uint32_t seed = 1;
    for (int i = 0; i < 2000; ++i) {
        seed = seed * 1664525u + 1013904223u;
        const std::uint32_t rgb =
            i < 8 ? (i & 4 ? 0xFF0000u : 0) | (i & 2 ? 0xFF00u : 0) | (i & 1 ? 0xFFu : 0) : seed >> 8;
        const double r = (rgb >> 16 & 0xFF) / 255.0, g = (rgb >> 8 & 0xFF) / 255.0, b = (rgb & 0xFF) / 255.0;
        const double luma = 0.299 * r + 0.587 * g + 0.114 * b;
        const host::YuvLevels levels = YuvOf(rgb);
        SCOPED_TRACE(testing::Message() << std::hex << rgb);
        EXPECT_NEAR(levels.y, 16 + 219 * luma, 1.0);
        EXPECT_NEAR(levels.u, 128 + 224 * (b - luma) / 1.772, 1.0);
        EXPECT_NEAR(levels.v, 128 + 224 * (r - luma) / 1.402, 1.0);
    }
}

struct Picture {
    Picture(AVPixelFormat format, int width, int height) : frame(av_frame_alloc()) {
        frame->format = format;
        frame->width = width;
        frame->height = height;
        EXPECT_GE(av_frame_get_buffer(frame.get(), 0), 0);
    }
    std::uint8_t at(int plane, int x, int y) const { return frame->data[plane][y * frame->linesize[plane] + x]; }
    host::VideoFramePtr frame;
};

// An 8x4 frame, black but for one green pixel at (3, 1) and a blue column at x = 6.
std::vector<std::uint32_t> SmallFrame() {
    std::vector<std::uint32_t> pixels(8 * 4, 0);
    pixels[1 * 8 + 3] = 0x55FF55;
    for (int y = 0; y < 4; ++y) pixels[y * 8 + 6] = 0x5555FF;
    return pixels;
}

TEST(VideoPicture, AnEvenFactorGivesEachPixelItsOwnChroma) {
    for (const int scale : {2, 4, 6}) {
        SCOPED_TRACE(scale);
        Picture picture(AV_PIX_FMT_YUV420P, 8 * scale, 4 * scale);
        const auto pixels = SmallFrame();
        host::FillPicture(pixels, {}, 8, 4, scale, *picture.frame);
        for (int y = 0; y < 4 * scale; ++y)
            for (int x = 0; x < 8 * scale; ++x)
                ASSERT_EQ(picture.at(0, x, y), YuvOf(pixels[(y / scale) * 8 + x / scale]).y) << x << "," << y;
        for (int cy = 0; cy < 2 * scale; ++cy)
            for (int cx = 0; cx < 4 * scale; ++cx) {
                const host::YuvLevels shown = YuvOf(pixels[(2 * cy / scale) * 8 + 2 * cx / scale]);
                ASSERT_EQ(picture.at(1, cx, cy), shown.u) << cx << "," << cy;
                ASSERT_EQ(picture.at(2, cx, cy), shown.v) << cx << "," << cy;
            }
    }
}

TEST(VideoPicture, AtTheFramesSizeChromaIsTheMeanOfFourPixels) {
    Picture picture(AV_PIX_FMT_YUV420P, 8, 4);
    host::FillPicture(SmallFrame(), {}, 8, 4, 1, *picture.frame);
    const host::YuvLevels green = YuvOf(0x55FF55), black = YuvOf(0), blue = YuvOf(0x5555FF);
    EXPECT_EQ(picture.at(1, 1, 0), (green.u + 3 * black.u + 2) / 4);
    EXPECT_EQ(picture.at(2, 1, 0), (green.v + 3 * black.v + 2) / 4);
    EXPECT_EQ(picture.at(1, 3, 1), (2 * blue.u + 2 * black.u + 2) / 4);
    EXPECT_EQ(picture.at(1, 0, 0), black.u);
}

// Converting only the rows that differ from the frame shown before gives the
// picture a whole conversion gives, at even and odd factors.
TEST(VideoPicture, OnlyChangedRowsAreConvertedAndTheResultIsTheSame) {
    const auto before = SmallFrame();
    auto after = before;
    after[2 * 8 + 1] = 0xAA00AA;  // row 2 changes, and row 3 entirely
    for (int x = 0; x < 8; ++x) after[3 * 8 + x] = 0x00AAAA;
    for (const int scale : {1, 2, 3}) {
        SCOPED_TRACE(scale);
        Picture updated(AV_PIX_FMT_YUV420P, 8 * scale, 4 * scale), whole(AV_PIX_FMT_YUV420P, 8 * scale, 4 * scale);
        host::FillPicture(before, {}, 8, 4, scale, *updated.frame);
        host::FillPicture(after, before, 8, 4, scale, *updated.frame);
        host::FillPicture(after, {}, 8, 4, scale, *whole.frame);
        for (int plane = 0; plane < 3; ++plane) {
            const int shift = plane == 0 ? 0 : 1;
            for (int y = 0; y < (4 * scale) >> shift; ++y)
                for (int x = 0; x < (8 * scale) >> shift; ++x)
                    ASSERT_EQ(updated.at(plane, x, y), whole.at(plane, x, y)) << plane << ": " << x << "," << y;
        }
    }
}

TEST(VideoPicture, RgbWordsAreCopiedAsTheyAre) {
    Picture picture(AV_PIX_FMT_0RGB32, 8, 4);
    const auto pixels = SmallFrame();
    host::FillPicture(pixels, {}, 8, 4, 1, *picture.frame);
    for (int y = 0; y < 4; ++y)
        EXPECT_EQ(std::memcmp(picture.frame->data[0] + y * picture.frame->linesize[0], &pixels[y * 8], 8 * 4), 0) << y;
}

}  // namespace
}  // namespace recording_test

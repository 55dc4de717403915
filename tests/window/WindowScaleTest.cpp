#include <gtest/gtest.h>

#include "host/common/WindowScale.h"

namespace {

using host::CentredPicture;
using host::PictureRect;
using host::WholeScaleFactor;

TEST(WindowScale, LargestWholeFactorThatFitsTheScreen) {
    struct Case {
        int width, height, factor;
    };
    const Case cases[] = {
        {1920, 1080, 2}, {640, 480, 1},  {1280, 1024, 2},
        {3840, 2160, 4}, {1279, 960, 1},  // one pixel short of 2x in width
        {2560, 1439, 2},                  // 3x needs 1440 lines
        {320, 200, 1},                    // smaller than the picture: never below 1
    };
    for (const Case& c : cases) EXPECT_EQ(WholeScaleFactor(c.width, c.height), c.factor) << c.width << "x" << c.height;
}

TEST(WindowScale, PictureCentredOnBlackAtItsWholeFactor) {
    struct Case {
        int width, height;
        PictureRect picture;
    };
    const Case cases[] = {
        {640, 480, {0, 0, 640, 480}},
        {1920, 1080, {320, 60, 1280, 960}},  // fullscreen on a 16:9 screen: bars on all sides
        {1000, 700, {180, 110, 640, 480}},   // a window resized between factors
        {600, 400, {33, 0, 533, 400}},       // smaller than the picture: all of it, scaled down
        {500, 300, {50, 0, 400, 300}},
        {320, 600, {0, 180, 320, 240}},  // narrow and tall: bars above and below
    };
    for (const Case& c : cases) EXPECT_EQ(CentredPicture(c.width, c.height), c.picture) << c.width << "x" << c.height;
}

}  // namespace

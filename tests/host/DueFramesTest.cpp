#include <gtest/gtest.h>

#include <vector>

#include "host/common/DueFrames.h"

namespace {

using machine::kMillisecond;
using machine::MachineTime;
using machine::ScannedFrame;

constexpr std::size_t kPixels = 640 * 480;

ScannedFrame FrameOf(std::uint64_t number, MachineTime start, const std::vector<std::uint32_t>& pixels,
                     bool same = false) {
    return {number, start, pixels, same};
}

TEST(DueFrames, GivesTheNewestFrameWhoseMomentHasComeAndNothingBefore) {
    host::DueFrames frames;
    const std::vector<std::uint32_t> first(kPixels, 1), second(kPixels, 2), third(kPixels, 3);
    frames.frameScannedOut(FrameOf(0, 0, first));
    frames.frameScannedOut(FrameOf(1, 17 * kMillisecond, second));
    frames.frameScannedOut(FrameOf(2, 34 * kMillisecond, third));

    EXPECT_EQ(frames.takeDue(0)->picture->front(), 1u);  // due exactly at its first line
    EXPECT_FALSE(frames.takeDue(16 * kMillisecond));
    // Late: the second frame is passed over for the third.
    const auto shown = frames.takeDue(40 * kMillisecond);
    ASSERT_TRUE(shown && shown->picture);
    EXPECT_EQ(shown->number, 2u);
    EXPECT_EQ(*shown->picture, third);
    EXPECT_EQ(frames.waiting(), 0u);
    EXPECT_EQ(frames.shownStart(), 34 * kMillisecond);
}

// A repeated frame is due by its own number and moment, but its picture is
// the one shown, so there is nothing to draw; when the frames waiting are
// more than it holds, the oldest give way.
TEST(DueFrames, RepeatedFramesKeepTheirMomentWithoutAPictureAndTheOldestGiveWayWhenFull) {
    host::DueFrames frames;
    const std::vector<std::uint32_t> changed(kPixels, 7), garbage(kPixels, 9);
    frames.frameScannedOut(FrameOf(0, 0, changed));
    frames.frameScannedOut(FrameOf(1, 17 * kMillisecond, garbage, true));  // the same picture again
    EXPECT_EQ(frames.waiting(), 2u);
    EXPECT_EQ(frames.takeDue(0)->picture->front(), 7u);
    const auto repeated = frames.takeDue(20 * kMillisecond);
    ASSERT_TRUE(repeated);
    EXPECT_EQ(repeated->number, 1u);
    EXPECT_EQ(repeated->picture, nullptr);
    EXPECT_EQ(frames.shownPicture()->front(), 7u);

    for (std::uint32_t i = 0; i < host::DueFrames::kCapacity + 2; ++i)
        frames.frameScannedOut(FrameOf(10 + i, 100 * kMillisecond + i, std::vector<std::uint32_t>(kPixels, 100 + i)));
    EXPECT_EQ(frames.waiting(), host::DueFrames::kCapacity);
    EXPECT_FALSE(frames.takeDue(100 * kMillisecond + 1)) << "the two oldest gave way";
    EXPECT_EQ(frames.takeDue(100 * kMillisecond + 2)->picture->front(), 102u);
}

// The picture shown stays whole while frames keep coming in behind it, as
// many as the frames can hold, until a newer one is shown.
TEST(DueFrames, ThePictureShownIsNeverOverwrittenByFramesWaiting) {
    host::DueFrames frames;
    frames.frameScannedOut(FrameOf(0, 0, std::vector<std::uint32_t>(kPixels, 1)));
    ASSERT_TRUE(frames.takeDue(0));
    for (std::uint32_t round = 0; round < 3; ++round) {
        for (std::uint32_t i = 0; i < host::DueFrames::kCapacity + 3; ++i)
            frames.frameScannedOut(
                FrameOf(1 + i, kMillisecond * (1000 + i), std::vector<std::uint32_t>(kPixels, 50 + i)));
        EXPECT_EQ(frames.shownPicture()->front(), 1u) << "round " << round;
        EXPECT_EQ(frames.shownPicture()->back(), 1u);
    }
    // A replay: nothing of it is shown yet, but the picture on the screen stays until its first frame.
    frames.restart();
    EXPECT_FALSE(frames.shownStart());
    EXPECT_EQ(frames.shownPicture()->front(), 1u);
    frames.frameScannedOut(FrameOf(0, 0, std::vector<std::uint32_t>(kPixels, 2)));
    EXPECT_EQ(frames.takeDue(0)->picture->front(), 2u);
}

}  // namespace

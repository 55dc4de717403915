#include "host/native/window/WindowFrameQueue.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using machine::kMillisecond;
using machine::MachineTime;
using machine::ScannedFrame;

constexpr std::size_t kPixels = 640 * 480;

ScannedFrame FrameOf(MachineTime start, const std::vector<std::uint32_t>& pixels, bool same = false) {
    return {0, start, pixels, same};
}

TEST(WindowFrameQueue, ShowsTheNewestFrameWhoseMomentHasComeAndNothingBefore) {
    host::WindowFrameQueue queue;
    const std::vector<std::uint32_t> first(kPixels, 1), second(kPixels, 2), third(kPixels, 3);
    queue.push(FrameOf(0, first));
    queue.push(FrameOf(17 * kMillisecond, second));
    queue.push(FrameOf(34 * kMillisecond, third));

    EXPECT_EQ(queue.takeDue(0)->front(), 1u);  // due exactly at its first line
    EXPECT_EQ(queue.takeDue(16 * kMillisecond), nullptr);
    // Late: the second frame is passed over for the third.
    const std::vector<std::uint32_t>* shown = queue.takeDue(40 * kMillisecond);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(*shown, third);
    EXPECT_EQ(queue.waiting(), 0u);
}

TEST(WindowFrameQueue, RepeatedFramesAreNotKeptAndTheOldestGivesWayWhenFull) {
    host::WindowFrameQueue queue;
    const std::vector<std::uint32_t> changed(kPixels, 7), garbage(kPixels, 9);
    queue.push(FrameOf(0, changed));
    queue.push(FrameOf(17 * kMillisecond, garbage, true));  // the same picture again: nothing to show
    EXPECT_EQ(queue.waiting(), 1u);
    EXPECT_EQ(queue.takeDue(20 * kMillisecond)->front(), 7u);
    EXPECT_EQ(queue.takeDue(20 * kMillisecond), nullptr);

    for (std::uint32_t i = 0; i < host::WindowFrameQueue::kCapacity + 2; ++i)
        queue.push(FrameOf(100 * kMillisecond + i, std::vector<std::uint32_t>(kPixels, 100 + i)));
    EXPECT_EQ(queue.waiting(), host::WindowFrameQueue::kCapacity);
    EXPECT_EQ(queue.takeDue(100 * kMillisecond + 1), nullptr);  // the two oldest gave way
    EXPECT_EQ(queue.takeDue(100 * kMillisecond + 2)->front(), 102u);
}

}  // namespace

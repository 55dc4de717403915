#include "host/native/sound/AudioDeviceQueue.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using machine::StereoSample;

// Samples numbered from `first` on, so what comes out shows what was kept.
std::vector<StereoSample> Numbered(int first, int count) {
    std::vector<StereoSample> samples;
    for (int i = 0; i < count; ++i) samples.push_back({static_cast<std::int16_t>(first + i), 0});
    return samples;
}

std::vector<int> Pull(host::AudioDeviceQueue& queue, std::size_t count) {
    std::vector<StereoSample> out(count, StereoSample{-1, -1});
    queue.pull(out);
    std::vector<int> left;
    for (const StereoSample& s : out) left.push_back(s.left);
    return left;
}

TEST(AudioDeviceQueue, SoundAfterTheDeviceRanDrySkipsAsMuchAsThePlayedSilence) {
    host::AudioDeviceQueue queue(4, 8);
    EXPECT_EQ(Pull(queue, 3), (std::vector<int>{0, 0, 0}));  // before the first sound: nothing is late
    queue.push(Numbered(1, 2));
    EXPECT_EQ(Pull(queue, 5), (std::vector<int>{1, 2, 0, 0, 0}));  // three samples late now
    queue.push(Numbered(10, 2));                                   // both stale
    queue.push(Numbered(20, 3));                                   // one stale
    EXPECT_EQ(Pull(queue, 2), (std::vector<int>{21, 22}));
    EXPECT_EQ(queue.dropped(), 3u);

    EXPECT_EQ(Pull(queue, 2), (std::vector<int>{0, 0}));
    queue.forgetLateness();  // the wall clock started afresh
    queue.push(Numbered(30, 2));
    EXPECT_EQ(Pull(queue, 2), (std::vector<int>{30, 31}));
}

TEST(AudioDeviceQueue, BeyondItsBoundItIsCutBackToTheTargetOldestFirst) {
    host::AudioDeviceQueue queue(4, 8);
    queue.push(Numbered(1, 6));
    queue.push(Numbered(7, 2));  // exactly full: nothing dropped
    EXPECT_EQ(queue.size(), 8u);
    queue.push(Numbered(9, 1));
    EXPECT_EQ(queue.size(), 4u);
    EXPECT_EQ(queue.dropped(), 5u);
    EXPECT_EQ(Pull(queue, 4), (std::vector<int>{6, 7, 8, 9}));

    queue.push(Numbered(100, 20));  // a rush longer than the bound on its own
    EXPECT_EQ(Pull(queue, 5), (std::vector<int>{116, 117, 118, 119, 0}));
}

}  // namespace

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <thread>
#include <vector>

#include "host/native/sound/SoundRing.h"

namespace {

machine::StereoSample Numbered(std::uint32_t n) {
    return {static_cast<std::int16_t>(n & 0xFFFF), static_cast<std::int16_t>(n >> 16)};
}

std::uint32_t NumberOf(const machine::StereoSample& sample) {
    return static_cast<std::uint16_t>(sample.left) |
           static_cast<std::uint32_t>(static_cast<std::uint16_t>(sample.right)) << 16;
}

// A writer and a reader on two threads, in chunks of every size, around a
// small ring many times: every sample comes out once, in order, and the
// writer never gets more room than the reader has freed.
TEST(SoundRing, ASampleWrittenComesOutOnceInOrderAcrossThreads) {
    constexpr std::uint32_t kSamples = 400000;
    host::SoundRing ring(1000);
    ASSERT_EQ(ring.capacity(), 1024u);
    std::thread writer([&] {
        std::mt19937 random(1);
        std::vector<machine::StereoSample> chunk;
        for (std::uint32_t next = 0; next < kSamples;) {
            chunk.clear();
            const std::uint32_t size = std::min<std::uint32_t>(random() % 700 + 1, kSamples - next);
            for (std::uint32_t i = 0; i < size; ++i) chunk.push_back(Numbered(next + i));
            next += static_cast<std::uint32_t>(ring.push(chunk));
            ASSERT_LE(ring.size(), ring.capacity());
        }
    });
    std::mt19937 random(2);
    std::vector<machine::StereoSample> out(700);
    std::uint32_t expected = 0;
    while (expected < kSamples) {
        const std::size_t got = ring.pull(std::span(out).first(random() % 700 + 1));
        for (std::size_t i = 0; i < got; ++i) ASSERT_EQ(NumberOf(out[i]), expected++);
    }
    writer.join();
    EXPECT_EQ(ring.read(), kSamples);
    EXPECT_EQ(ring.written(), kSamples);
}

TEST(SoundRing, FullItTakesOnlyWhatFitsAndDiscardingFreesItAll) {
    host::SoundRing ring(4);
    const std::vector<machine::StereoSample> six(6, Numbered(7));
    EXPECT_EQ(ring.push(six), 4u);
    EXPECT_EQ(ring.push(six), 0u);
    ring.discardUnread();
    EXPECT_EQ(ring.size(), 0u);
    EXPECT_EQ(ring.push(six), 4u);
    std::vector<machine::StereoSample> out(6, Numbered(1));
    EXPECT_EQ(ring.pull(out), 4u);
    EXPECT_EQ(NumberOf(out[4]), 1u) << "what was not there is left as it was";
}

}  // namespace

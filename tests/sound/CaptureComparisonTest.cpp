#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "sound/CaptureComparison.h"

namespace {

using sound_test::Stereo;

// 3 s of a wandering tone after 0.5 s of silence: no two 5 ms blocks alike.
std::vector<Stereo> Music() {
    std::vector<Stereo> samples(24000);
    for (int i = 0; i < 3 * 48000; ++i) {
        const double t = i / 48000.0;
        const auto level = static_cast<std::int16_t>(9000 * std::sin(2 * M_PI * (220 + 40 * t) * t) + (i % 7));
        samples.push_back({level, static_cast<std::int16_t>(-level)});
    }
    return samples;
}

std::vector<Stereo> Heard(const std::vector<Stereo>& wav, std::size_t delay) {
    std::vector<Stereo> heard(delay);
    heard.insert(heard.end(), wav.begin(), wav.end());
    return heard;
}

// What the listener heard, changed as a faulty device would change it, and
// what the match must find.
TEST(CaptureComparison, FindsEveryGapAndSkipAndOnlyThose) {
    const std::vector<Stereo> wav = Music();
    const std::size_t at = 24000 + 48000;  // one second into the music
    struct Case {
        const char* what;
        std::vector<Stereo> heard;
        int gaps, skips;
        double gapMs, skippedMs;
        bool firstNoteWhole;
    };
    std::vector<Stereo> gap = Heard(wav, 1000);
    gap.insert(gap.begin() + 1000 + at, 96, Stereo{});  // 2 ms of silence
    std::vector<Stereo> skip = Heard(wav, 1000);
    skip.erase(skip.begin() + 1000 + at, skip.begin() + 1000 + at + 480);  // 10 ms lost
    std::vector<Stereo> firstNoteCut = Heard(wav, 1000);
    firstNoteCut.erase(firstNoteCut.begin() + 1000 + 24000 + 100, firstNoteCut.begin() + 1000 + 24000 + 700);
    const Case cases[] = {
        {"faultless", Heard(wav, 1000), 0, 0, 0, 0, true},
        {"a 2 ms gap", gap, 1, 0, 2, 0, true},
        {"a 10 ms skip", skip, 0, 1, 0, 10, true},
        {"the first note cut", firstNoteCut, 0, 1, 0, 12.5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const sound_test::CaptureMatch match = sound_test::MatchCapture(wav, c.heard, 2.5);
        EXPECT_TRUE(match.musicHeard);
        EXPECT_EQ(match.firstNoteWhole, c.firstNoteWhole);
        EXPECT_EQ(match.gaps, c.gaps);
        EXPECT_EQ(match.skips, c.skips);
        EXPECT_DOUBLE_EQ(match.gapMs, c.gapMs);
        EXPECT_DOUBLE_EQ(match.skippedMs, c.skippedMs);
        // The blocks that held the lost sound are found nowhere.
        if (c.skips == 0)
            EXPECT_EQ(match.unmatchedMs, 0);
        else
            EXPECT_GT(match.unmatchedMs, 0);
        EXPECT_LE(match.unmatchedMs, c.skippedMs + 10);
        EXPECT_EQ(match.faultless(), c.gaps + c.skips == 0 && c.firstNoteWhole);
    }
}

TEST(CaptureComparison, SilenceOrOtherSoundIsNoMatch) {
    const std::vector<Stereo> wav = Music();
    EXPECT_FALSE(sound_test::MatchCapture(wav, std::vector<Stereo>(wav.size()), 2).musicHeard);
    std::vector<Stereo> other = Heard(wav, 10);
    for (Stereo& s : other) s.left = static_cast<std::int16_t>(s.left / 2);
    const sound_test::CaptureMatch match = sound_test::MatchCapture(wav, other, 2);
    EXPECT_FALSE(match.faultless());
    EXPECT_GT(match.unmatchedMs, 1900);
}

}  // namespace

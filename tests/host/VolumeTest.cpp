// The listener's volume: 3 dB steps, never above the card's own level, a mute that keeps the level.
#include <gtest/gtest.h>

#include "host/common/Volume.h"

namespace {

TEST(Volume, StepsBy3DbBelowTheCardsLevelAndMuteKeepsTheLevel) {
    host::Volume volume;
    EXPECT_DOUBLE_EQ(volume.gain(), 1.0);
    EXPECT_EQ(volume.describe(), "");
    volume.louder();
    EXPECT_EQ(volume.levelDb(), 0) << "not above the card's own level";
    volume.softer();
    volume.softer();
    EXPECT_EQ(volume.levelDb(), -6);
    EXPECT_NEAR(volume.gain(), 0.501, 0.001);
    EXPECT_EQ(volume.describe(), "volume -6 dB");
    volume.toggleMute();
    EXPECT_EQ(volume.gain(), 0.0);
    EXPECT_EQ(volume.describe(), "muted");
    volume.louder();
    volume.toggleMute();
    EXPECT_EQ(volume.levelDb(), -3) << "the level changes while muted and is heard after";
    for (int i = 0; i < 40; ++i) volume.softer();
    EXPECT_EQ(volume.levelDb(), host::Volume::kLowestDb);
    EXPECT_GT(volume.gain(), 0.0);
}

}  // namespace

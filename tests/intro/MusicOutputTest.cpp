// The music as the simulated card plays it: silent while the voices run at
// volume 0, then the loop on the left and, 20 ms behind it, on the right.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "IntroRun.h"
#include "gus/Gus.h"
#include "intro/Music.h"
#include "platform/Wait.h"

namespace intro_test {
namespace {

void PlayMusicForHalfASecond() {
    gus::GusSetInitialState();
    intro::StartMusic();
    platform::WaitMilliseconds(500);
    intro::StopMusic();
}

// The moment StartMusic raises the first volume: 0xEFF shifted left by 4 to the data port.
machine::MachineTime VolumeRaised(const IntroRun& run) {
    for (const PortEvent& e : run.ports)
        if (e.kind == machine::PortAccess::Out16 && e.port == 0x324 && e.value == 0xEFF0) return e.time;
    ADD_FAILURE() << "the volume was never raised";
    return 0;
}

TEST(MusicOutput, IsSilentUntilTheVolumesRiseThenTheRightChannelLagsTheLeftBy20Ms) {
    machine::RamDisk drive;
    drive.put("Lame.Snd", BuiltSampleFile());
    RecordingAudio audio;
    RunOptions options;
    options.audio = &audio;
    const IntroRun run = RunOnMachine(options, drive, PlayMusicForHalfASecond);
    ASSERT_EQ(run.exitCode, 0);
    ASSERT_DOUBLE_EQ(audio.rateHz, 38587.5);  // 16 active voices

    const double samplesPerNs = audio.rateHz / machine::kSecond;
    const auto raised = static_cast<std::size_t>(
        std::ceil(static_cast<double>(VolumeRaised(run) - audio.firstSampleTime) * samplesPerNs));
    ASSERT_GT(raised, 40000u);  // over a second of the stream ran silent
    ASSERT_GT(audio.samples.size(), raised + 15000);
    for (std::size_t i = 0; i < raised; ++i)
        ASSERT_TRUE(audio.samples[i].left == 0 && audio.samples[i].right == 0) << "sound at sample " << i;

    // Half level on each side, hard panned: both channels carry the loop.
    double leftEnergy = 0, rightEnergy = 0;
    for (std::size_t i = raised; i < raised + 15000; ++i) {
        leftEnergy += std::abs(audio.samples[i].left);
        rightEnergy += std::abs(audio.samples[i].right);
    }
    EXPECT_GT(leftEnergy / 15000, 500);
    EXPECT_GT(rightEnergy / 15000, 500);

    // right(t) = left(t - lag): the lag with the strongest correlation, 0 to 40 ms.
    const std::size_t from = raised + 1600, window = 12000;
    std::size_t bestLag = 0;
    double best = -1e300;
    for (std::size_t lag = 0; lag <= 1600; ++lag) {
        double sum = 0;
        for (std::size_t n = from; n < from + window; ++n)
            sum += static_cast<double>(audio.samples[n].right) * audio.samples[n - lag].left;
        if (sum > best) {
            best = sum;
            bestLag = lag;
        }
    }
    EXPECT_NEAR(static_cast<double>(bestLag), 0.020 * audio.rateHz, 2.0);
}

}  // namespace
}  // namespace intro_test

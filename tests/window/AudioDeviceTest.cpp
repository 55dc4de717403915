#include "host/native/sound/AudioDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "PacedMachine.h"
#include "Sanitized.h"
#include "host/native/window/RealTimeLead.h"

namespace {

using machine::kMillisecond;

double Ms(machine::MachineTime duration) { return static_cast<double>(duration) / kMillisecond; }

// Sound through the dummy driver, which plays in real time into nothing.
class AudioDeviceTest : public testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        std::string whyNot;
        audio = host::AudioDevice::Open(whyNot);
        ASSERT_NE(audio, nullptr) << whyNot;
    }

    // Runs the paced machine and notes the least and most sound queued, and
    // the most between the machine and the ear, from `from` on.
    void run(window_test::PacedMachine& paced, machine::MachineTime duration, machine::MachineTime from) {
        leastQueuedMs = 1e9;
        mostLatencyMs = 0;
        paced.run(duration, [&] {
            if (paced.machine().now() < from) return;
            leastQueuedMs = std::min(leastQueuedMs, Ms(audio->queued()));
            mostLatencyMs = std::max(mostLatencyMs, Ms(audio->queued() + audio->deviceBuffer()));
        });
    }

    std::unique_ptr<host::AudioDevice> audio;
    double leastQueuedMs = 0;
    double mostLatencyMs = 0;
};

TEST_F(AudioDeviceTest, PacedSoundStaysWithinTheLatencyBoundWithoutRunningDry) {
    const double boundMs = Ms(host::AudioDevice::kLatencyBound);
    window_test::PacedMachine paced(nullptr, audio.get());
    // The card starts late, as after the sample file is loaded: the silence
    // before it must not fill the queue.
    paced.startTone(100 * kMillisecond);
    run(paced, 500 * kMillisecond, 110 * kMillisecond);
    EXPECT_LE(mostLatencyMs, boundMs);
    EXPECT_GE(leastQueuedMs, 5.0) << "the device ran dry";
    EXPECT_GT(audio->droppedSamples(), 0u) << "the silence before the card's first sound was all queued";
}

// The machine stalls (the device plays out its queue and then silence), then
// races to catch up: what would pile up beyond the bound is dropped, and the
// queue is back at the lead once the machine has caught up.
TEST_F(AudioDeviceTest, AfterTheMachineFellBehindTheSoundDropsAheadInsteadOfLagging) {
    const double boundMs = Ms(host::AudioDevice::kLatencyBound);
    window_test::PacedMachine paced(nullptr, audio.get());
    paced.startTone(0);
    run(paced, 200 * kMillisecond, 0);
    const std::uint64_t droppedBefore = audio->droppedSamples();
    std::this_thread::sleep_for(std::chrono::milliseconds(150));

    run(paced, 400 * kMillisecond, 0);
    EXPECT_LE(mostLatencyMs, boundMs);
    EXPECT_GT(audio->droppedSamples(), droppedBefore);
    // 150 ms of stale sound, less what the queue held when the stall began.
    const double droppedMs = static_cast<double>(audio->droppedSamples() - droppedBefore) * 1000 / audio->sampleRate();
    EXPECT_NEAR(droppedMs, 150 - Ms(host::kRealTimeLead), window_test::kSanitized ? 30 : 15);
    run(paced, 200 * kMillisecond, paced.machine().now() + 50 * kMillisecond);
    EXPECT_GE(leastQueuedMs, 5.0) << "the device ran dry after the catch-up";
    EXPECT_NEAR(paced.aheadMs(), Ms(host::kRealTimeLead), 5);
}

TEST(AudioDevice, WithoutASoundDeviceOpeningFailsWithAReason) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    std::string whyNot;
    EXPECT_EQ(host::AudioDevice::Open(whyNot), nullptr);
    EXPECT_EQ(whyNot.rfind("no sound device (", 0), 0u) << whyNot;
    unsetenv("SDL_AUDIODRIVER");
}

}  // namespace

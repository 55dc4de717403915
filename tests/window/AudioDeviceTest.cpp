#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "PacedMachine.h"
#include "Sanitized.h"
#include "host/IntroProcess.h"
#include "host/native/sound/AudioDevice.h"
#include "host/native/sound/DeviceWatch.h"

namespace {

using machine::kMillisecond;
using namespace std::chrono_literals;

double Ms(machine::MachineTime duration) { return static_cast<double>(duration) / kMillisecond; }

std::unique_ptr<host::AudioDevice> OpenDevice() {
    std::string whyNot;
    auto audio = host::AudioDevice::Open(whyNot);
    EXPECT_NE(audio, nullptr) << whyNot;
    return audio;
}

// SDL's disk driver writing into a pipe that a listener reads while
// `listening`: a small pipe, so the device stalls as soon as nobody reads.
// With `inRealTime` the listener reads a pipe's worth at a time, at the
// sound's own pace, so the device takes several steps at once, as a server
// asking for a large buffer does.
// Declared before the device, so the device is closed first: its last writes
// are still read, and none goes into a pipe nobody holds.
class PipeDevice {
public:
    PipeDevice() {
        EXPECT_EQ(mkfifo(fifo_.c_str(), 0600), 0);
        listener_ = std::thread([this] {
            const int in = open(fifo_.c_str(), O_RDONLY);
            fcntl(in, F_SETPIPE_SZ, 4096);
            char buffer[4096];
            auto due = std::chrono::steady_clock::now();
            while (!done_) {
                if (listening) {
                    const ssize_t got = read(in, buffer, sizeof buffer);
                    if (got <= 0) break;
                    due += std::chrono::microseconds(got * 1'000'000 / (48000 * 4));
                    if (inRealTime) std::this_thread::sleep_until(due);
                } else {
                    std::this_thread::sleep_for(5ms);
                }
            }
            close(in);
        });
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", fifo_.c_str(), 1);
    }
    ~PipeDevice() {
        listening = true;
        done_ = true;
        listener_.join();
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    PipeDevice(const PipeDevice&) = delete;
    PipeDevice& operator=(const PipeDevice&) = delete;

    std::atomic<bool> listening{true};
    std::atomic<bool> inRealTime{false};

private:
    host_test::TemporaryFolder folder_;
    std::string fifo_ = (folder_ / "device").string();
    std::atomic<bool> done_{false};
    std::thread listener_;
};

// Paced by the device (SDL's dummy driver, which takes sound in real time),
// the machine keeps a lead in hand: the device never finds too little, and
// nothing is dropped, with the machine a lead and the buffers ahead of what
// is heard.
TEST(AudioDevice, PacedByTheDeviceTheLeadHoldsAndNothingIsLost) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const auto audio = OpenDevice();
    ASSERT_NE(audio, nullptr);
    window_test::PacedMachine paced(nullptr, audio.get(), true);
    paced.startTone(0);
    double mostAheadOfHeardMs = 0;
    paced.run(600 * kMillisecond, [&] {
        if (paced.machine().now() < 200 * kMillisecond) return;
        mostAheadOfHeardMs = std::max(
            mostAheadOfHeardMs, Ms(paced.machine().now() - std::min(paced.machine().now(), audio->heardMoment())));
    });
    const host::SoundCounters counters = audio->counters();
    EXPECT_EQ(counters.gaps, 0u);
    EXPECT_EQ(counters.dropped, 0u);
    EXPECT_GE(Ms(counters.leastLead), Ms(host::AudioDevice::kLead) - (window_test::kSanitized ? 20 : 10));
    // The lead, the resampler's blocks and the device's buffers, no more.
    EXPECT_LT(mostAheadOfHeardMs, Ms(host::AudioDevice::kLead) + 60);
}

// The device takes nothing until a whole lead is in hand, so the first note
// is never cut by the device running dry just after it began.
TEST(AudioDevice, TakesSoundOnlyOnceALeadIsInHand) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const auto audio = OpenDevice();
    ASSERT_NE(audio, nullptr);
    const double rate = window_test::PacedMachine::kCardRate;
    std::vector<machine::StereoSample> tone(static_cast<std::size_t>(rate / 100), {1000, -1000});  // 10 ms
    audio->audioMixed(0, rate, tone);
    std::this_thread::sleep_for(60ms);
    EXPECT_EQ(audio->soundTaken(), 0u) << "the device took sound before a lead was in hand";
    EXPECT_FALSE(audio->playing());
    for (int i = 1; i < 8; ++i) audio->audioMixed(i * 10 * kMillisecond, rate, tone);
    EXPECT_TRUE(audio->playing());
    std::this_thread::sleep_for(60ms);
    EXPECT_GT(audio->soundTaken(), 0u);
}

// The mixing thread asleep while the device runs dry: with INTRO_TIMING a
// line says how long the ring was dry and where that thread was meanwhile.
TEST(AudioDevice, TheRingRunningDryIsToldWithWhereTheMixingThreadWas) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("INTRO_TIMING", "1", 1);
    const auto audio = OpenDevice();
    ASSERT_NE(audio, nullptr);
    const double rate = window_test::PacedMachine::kCardRate;
    std::vector<machine::StereoSample> tone(static_cast<std::size_t>(rate / 100), {1000, -1000});  // 10 ms
    machine::MachineTime at = 0;
    const auto mix = [&](int blocks) {
        for (int i = 0; i < blocks; ++i, at += 10 * kMillisecond) audio->audioMixed(at, rate, tone);
    };
    testing::internal::CaptureStderr();
    mix(10);
    std::this_thread::sleep_for(400ms);  // the device plays the 100 ms and then finds nothing
    mix(10);
    std::this_thread::sleep_for(50ms);  // it takes sound again, and tells what it saw
    mix(1);
    const std::string said = testing::internal::GetCapturedStderr();
    unsetenv("INTRO_TIMING");
    EXPECT_EQ(audio->counters().gaps, 1u) << said;
    EXPECT_NE(said.find("plomf: the sound ran dry for "), std::string::npos) << said;
    EXPECT_NE(said.find("nanosleep"), std::string::npos) << "where the mixing thread slept: " << said;
}

// A device that takes 20 ms at a time, four steps one right after another:
// the lead grows beyond it once the device has shown it (here the tone
// starts at once, so its first bursts may find the ring short), and from
// then on the ring never runs dry in a burst.
TEST(AudioDevice, ADeviceTakingSeveralStepsAtOnceHasTheLeadGrowAndNeverRunsDry) {
    PipeDevice device;
    device.inRealTime = true;
    setenv("SDL_DISKAUDIODELAY", "0", 1);  // the driver writes as soon as the pipe takes it
    auto audio = OpenDevice();
    unsetenv("SDL_DISKAUDIODELAY");
    ASSERT_NE(audio, nullptr);
    std::uint64_t gapsFirst = 0;
    {
        window_test::PacedMachine paced(nullptr, audio.get(), true);
        paced.startTone(0);
        paced.run(300 * kMillisecond);
        gapsFirst = audio->counters().gaps;
        paced.run(1200 * kMillisecond);
    }
    const host::SoundCounters counters = audio->counters();
    EXPECT_EQ(counters.gaps, gapsFirst) << Ms(counters.silence) << " ms of silence; least in hand "
                                        << Ms(counters.leastLead);
    EXPECT_GT(Ms(audio->lead()), Ms(host::AudioDevice::kLead));
}

// A device on a pipe whose listener stops reading for a while, as when a
// sound server restarts, under a machine paced by it.
class StallingDevice : public testing::Test {
protected:
    void SetUp() override {
        audio_ = OpenDevice();
        ASSERT_NE(audio_, nullptr);
        paced_.emplace(nullptr, audio_.get(), true);
        paced_->startTone(0);
        paced_->run(400 * kMillisecond);
    }
    void TearDown() override { paced_.reset(); }

    // Runs `span` more of machine time with nobody listening for the first
    // `silence` of the wall clock; returns the wall clock's milliseconds.
    double runWithoutListener(machine::MachineTime span, std::chrono::milliseconds silence) {
        device_.listening = false;
        const auto stallStart = std::chrono::steady_clock::now();
        paced_->run(span, [&] {
            if (std::chrono::steady_clock::now() - stallStart > silence) device_.listening = true;
        });
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - stallStart).count();
    }

    PipeDevice device_;
    std::unique_ptr<host::AudioDevice> audio_;
    std::optional<window_test::PacedMachine> paced_;
};

// A device that stops taking sound: the wall clock paces the machine
// meanwhile, so the run goes on, and once the device plays again the sound
// that piled up goes, once, so the delay is a lead again.
TEST_F(StallingDevice, HandsThePaceToTheWallClockAndTheSoundIsResynchronisedOnce) {
    const machine::MachineTime before = paced_->machine().now();
    const double wallMs = runWithoutListener(900 * kMillisecond, 700ms);
    paced_->run(300 * kMillisecond);
    // Through the stall the machine went on at the wall clock's pace,
    // having waited for the device only as long as it takes to notice.
    const double noticing = static_cast<double>(host::DeviceWatch::kLongestDeviceSilence.count());
    EXPECT_GT(wallMs, 800) << "from machine time " << Ms(before) << " ms";
    EXPECT_LT(wallMs, 900 + noticing + (window_test::kSanitized ? 250 : 150));
    EXPECT_EQ(paced_->pacer().report().deviceStalls, 1);
    EXPECT_GT(audio_->counters().dropped, 0u) << "the sound that piled up in the stall is still to be heard";
    EXPECT_LE(Ms(audio_->inHand()), Ms(host::AudioDevice::kLead) + 30);
}

// A device that asks for nothing for more than a second (SDL's PipeWire
// driver when its server goes away) is lost: it is let go, the wall clock
// paces the machine, another device is opened, and once that one asks
// steadily it plays the sound the machine mixed last.
TEST_F(StallingDevice, SilentForASecondIsLostAndAnotherOpened) {
    const double wallMs = runWithoutListener(2500 * kMillisecond, 1600ms);
    const host::SoundCounters counters = audio_->counters();
    EXPECT_EQ(counters.losses, 1u);
    EXPECT_GT(Ms(counters.unheard), 500) << "the sound mixed while no device played";
    EXPECT_FALSE(audio_->lost());
    EXPECT_FALSE(audio_->resuming()) << "the device opened again never asked steadily";
    EXPECT_TRUE(audio_->playing());
    // Through the loss the machine kept to the wall clock.
    EXPECT_GT(wallMs, 2400);
    EXPECT_LT(wallMs, 2500 + (window_test::kSanitized ? 500 : 300));
}

// Each driver tried is named with its own reason, in one line.
TEST(AudioDevice, WithoutASoundDeviceOpeningFailsNamingEachDriverTried) {
    setenv("SDL_AUDIODRIVER", "no-such-driver,pulseaudio", 1);
    setenv("PULSE_SERVER", "unix:/nonexistent/native", 1);
    std::string whyNot;
    EXPECT_EQ(host::AudioDevice::Open(whyNot), nullptr);
    EXPECT_EQ(whyNot.rfind("no sound device (no-such-driver: ", 0), 0u) << whyNot;
    EXPECT_NE(whyNot.find("; PulseAudio: "), std::string::npos) << whyNot;
    EXPECT_EQ(whyNot.find("PulseAudio: PulseAudio"), std::string::npos) << whyNot;
    EXPECT_EQ(whyNot.back(), ')');
    EXPECT_EQ(whyNot.find('\n'), std::string::npos);
    unsetenv("PULSE_SERVER");
    unsetenv("SDL_AUDIODRIVER");
}

}  // namespace

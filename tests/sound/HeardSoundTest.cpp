// The window's sound as a listener hears it: the intro played through a real
// sound server (or SDL's disk driver, a device that plays slow), recorded at
// the server's output and matched with the run's own WAV.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

#include "host/BuildPaths.h"
#include "host/IntroProcess.h"
#include "sound/CaptureComparison.h"
#include "sound/SoundServer.h"
#include "window/XvfbServer.h"

namespace {

using host_test::TemporaryFolder;
using namespace std::chrono_literals;

constexpr double kMusicSeconds = 20;
// The music starts 2.34 s into the run; a sound server may take a second
// or more to start playing a new stream.
constexpr auto kRunFor = 2.4s + 2s + std::chrono::duration<double>(kMusicSeconds);

struct HeardRun {
    host_test::ProcessResult result;
    sound_test::CaptureMatch match;
};

class HeardSound : public testing::Test {
protected:
    static void SetUpTestSuite() { display_.emplace(1280, 1024); }
    static void TearDownTestSuite() { display_.reset(); }
    void SetUp() override {
        if (!display_->running()) GTEST_SKIP() << "no virtual display: " << display_->whyNot();
    }
    void TearDown() override { setenv("SDL_AUDIODRIVER", "dummy", 1); }

    // Plays 20 s of the music in the window with INTRO_TIMING, then ends the
    // run with SIGINT; `heard` is what came out of the device.
    HeardRun play(const std::filesystem::path& heard, const std::function<void()>& whileRecording = {}) {
        setenv("INTRO_TIMING", "1", 1);
        HeardRun run;
        run.result = host_test::RunIntroProcess({"--dos-directory", host_test::BuildDir(), "--time-of-day",
                                                 "12:34:56.78", "--wav", (folder / "run.wav").string()},
                                                [&](pid_t child) {
                                                    std::this_thread::sleep_for(kRunFor);
                                                    kill(child, SIGINT);
                                                });
        unsetenv("INTRO_TIMING");
        if (whileRecording) whileRecording();
        run.match = sound_test::MatchCapture(sound_test::ReadWavSamples(folder / "run.wav"),
                                             sound_test::ReadRawSamples(heard), kMusicSeconds);
        return run;
    }

    // The delay from the WAV to what was heard never changed: no skip, no gap.
    static void ExpectEveryNoteHeard(const HeardRun& run) {
        EXPECT_EQ(run.result.exitCode, 255) << run.result.err;
        EXPECT_TRUE(run.match.faultless()) << run.match.describe() << "\n" << run.result.err;
        EXPECT_GE(run.match.comparedSeconds, kMusicSeconds - 0.01) << run.match.describe();
        ASSERT_FALSE(run.match.delayPerSecond.empty());
        for (const std::int64_t delay : run.match.delayPerSecond) EXPECT_EQ(delay, run.match.delayPerSecond.front());
        EXPECT_NE(run.result.err.find("intro: sound: 0 gaps (0.0 ms of silence), 0.0 ms dropped"), std::string::npos)
            << run.result.err;
    }

    TemporaryFolder folder;

private:
    static inline std::optional<window_test::XvfbServer> display_;
};

// Through PulseAudio's null sink, on an idle machine and with a process
// spinning on every core: the server's output is the WAV, sample for sample,
// after a constant delay, from the first note on.
TEST_F(HeardSound, ThroughASoundServerEveryNoteIsHeardAsTheWavHasItIdleOrBusy) {
    sound_test::SoundServer server;
    if (!server.running()) GTEST_SKIP() << server.whyNot();
    for (const bool busy : {false, true}) {
        SCOPED_TRACE(busy ? "every core busy" : "idle");
        const auto heard = folder / (busy ? "busy.raw" : "idle.raw");
        std::optional<sound_test::BusyMachine> load;
        if (busy) load.emplace(sound_test::BusyMachine::UsableCores());
        sound_test::MonitorCapture capture(server, heard);
        const HeardRun run = play(heard, [&] {
            std::this_thread::sleep_for(300ms);  // what the server still holds reaches the monitor
            capture.stop();
        });
        ExpectEveryNoteHeard(run);
    }
}

// SDL's disk driver takes sound about 1% slower than real time: paced by the
// device, the run follows it, so nothing is dropped and the picture keeps to
// the sound.
TEST_F(HeardSound, ADeviceThatPlaysSlowMakesNoDropAndThePictureKeepsToTheSound) {
    const auto heard = folder / "slow.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", heard.c_str(), 1);
    const HeardRun run = play(heard);
    ExpectEveryNoteHeard(run);
    const auto at = run.result.err.find("intro: picture at most ");
    ASSERT_NE(at, std::string::npos) << run.result.err;
    EXPECT_LT(std::stod(run.result.err.substr(at + 23)), 1000.0 / 59.94) << run.result.err;
}

}  // namespace

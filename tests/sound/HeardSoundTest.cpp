// The window's sound as a listener hears it: the intro played through a real
// sound server (PulseAudio, or PipeWire with pipewire-pulse; or SDL's disk
// driver, a device that plays slow), recorded at the server's output and
// matched with the run's own WAV; the server crashed and started again; the
// program stopped for a while.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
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
constexpr auto kMusicStart = 2.4s;
constexpr auto kDeviceStart = 2s;
constexpr auto kRunFor = kMusicStart + kDeviceStart + std::chrono::duration<double>(kMusicSeconds);

struct HeardRun {
    host_test::ProcessResult result;
    sound_test::CaptureMatch match;
};

bool Says(const host_test::ProcessResult& result, const std::string& text) {
    return result.err.find(text) != std::string::npos;
}

class HeardSound : public testing::Test {
protected:
    static void SetUpTestSuite() { display_.emplace(1280, 1024); }
    static void TearDownTestSuite() { display_.reset(); }
    void SetUp() override {
        if (!display_->running()) GTEST_SKIP() << "no virtual display: " << display_->whyNot();
        // A run as another user writes its WAV here.
        chmod(folder.path().c_str(), 0777);
    }
    void TearDown() override { setenv("SDL_AUDIODRIVER", "dummy", 1); }

    // Runs the intro in the window with INTRO_TIMING for `runFor` (as
    // `user`, if given), then ends it with SIGINT; `whileRunning` is called
    // with the child meanwhile.
    host_test::ProcessResult runIntro(std::chrono::duration<double> runFor, const std::optional<passwd>& user = {},
                                      const std::vector<std::string>& more = {},
                                      const std::function<void(pid_t)>& whileRunning = {}) {
        setenv("INTRO_TIMING", "1", 1);
        std::filesystem::remove(folder / "run.wav");  // another user's, from the run before
        std::vector<std::string> arguments{"--dos-directory", host_test::BuildDir(),
                                           "--time-of-day",   "12:34:56.78",
                                           "--wav",           (folder / "run.wav").string()};
        arguments.insert(arguments.end(), more.begin(), more.end());
        auto result = host_test::RunIntroProcess(
            arguments,
            [&](pid_t child) {
                const auto end = std::chrono::steady_clock::now() + runFor;
                if (whileRunning) whileRunning(child);
                std::this_thread::sleep_until(end);
                kill(child, SIGINT);
            },
            [&] {
                if (user && !sound_test::BecomeUser(*user, folder.path())) _exit(126);
            });
        unsetenv("INTRO_TIMING");
        return result;
    }

    // Plays 20 s of the music; `heard` is what came out of the device, once
    // `afterRun` has ended its recording.
    HeardRun play(const std::filesystem::path& heard, const std::function<void()>& afterRun = {},
                  const std::optional<passwd>& user = {}) {
        HeardRun run;
        run.result = runIntro(kRunFor, user);
        if (afterRun) afterRun();
        run.match = sound_test::MatchCapture(wav(), sound_test::ReadRawSamples(heard), kMusicSeconds);
        return run;
    }

    std::vector<sound_test::Stereo> wav() const { return sound_test::ReadWavSamples(folder / "run.wav"); }

    // The delay from the WAV to what was heard never changed: no skip, no gap.
    static void ExpectEveryNoteHeard(const sound_test::CaptureMatch& match, const host_test::ProcessResult& result,
                                     double seconds) {
        EXPECT_TRUE(match.faultless()) << match.describe() << "\n" << result.err;
        EXPECT_GE(match.comparedSeconds, seconds - 0.01) << match.describe();
        ASSERT_FALSE(match.delayPerSecond.empty());
        for (const std::int64_t delay : match.delayPerSecond) EXPECT_EQ(delay, match.delayPerSecond.front());
    }

    static void ExpectEveryNoteHeard(const HeardRun& run) {
        EXPECT_EQ(run.result.exitCode, 255) << run.result.err;
        ExpectEveryNoteHeard(run.match, run.result, kMusicSeconds);
        EXPECT_TRUE(Says(run.result, "plomf: sound: 0 gaps (0.0 ms of silence), 0.0 ms dropped, 0 late asks"))
            << run.result.err;
    }

    TemporaryFolder folder;

private:
    static inline std::optional<window_test::XvfbServer> display_;
};

// Through PulseAudio's null sink and through PipeWire's, on an idle machine
// and with a process spinning on every core (a session of their own, as a
// build in another terminal): the server's output is the WAV, sample for
// sample, after a constant delay, from the first note on. Busy, the server
// and the program run as an ordinary user (everything at nice 0, no
// real-time priority), but for the real-time priority a desktop's PipeWire
// has from RTKit, lent here as RTKit would: without it, PipeWire's own graph
// misses a deadline now and then on a busy machine, inside the server.
TEST_F(HeardSound, ThroughASoundServerEveryNoteIsHeardAsTheWavHasItIdleOrBusy) {
    const std::optional<passwd> ordinary = sound_test::OrdinaryUser();
    for (const auto kind : {sound_test::ServerKind::PulseAudio, sound_test::ServerKind::PipeWire}) {
        for (const bool busy : {false, true}) {
            const std::optional<passwd> user = busy ? ordinary : std::nullopt;
            const bool lentRealTime = busy && kind == sound_test::ServerKind::PipeWire;
            sound_test::SoundServer server(
                {.kind = kind, .sinkRateHz = 48000, .user = user, .lentRealTime = lentRealTime});
            SCOPED_TRACE(std::string(server.name()) + (busy ? ", every core busy" : ", idle") +
                         (user ? ", as nobody" : "") + (lentRealTime ? ", real-time as from RTKit" : ""));
            if (!server.running()) {
                ADD_FAILURE() << server.whyNot();
                continue;
            }
            const auto heard = folder / "heard.raw";
            std::optional<sound_test::BusyMachine> load;
            if (busy) load.emplace(sound_test::BusyMachine::UsableCores());
            sound_test::MonitorCapture capture(server, heard);
            const HeardRun run = play(
                heard,
                [&] {
                    std::this_thread::sleep_for(300ms);  // what the server still holds reaches the monitor
                    capture.stop();
                },
                user);
            ExpectEveryNoteHeard(run);
        }
    }
}

// The server crashes 8 s into the run and a new one starts on the same
// folder a second later, as a desktop's sound server restarts: the run says
// so and goes on; within 2 s of the new server its output is the WAV again,
// exactly from its first sample, and as far behind the picture's moment as
// before the crash.
TEST_F(HeardSound, AfterTheServerRestartsTheSoundComesBackInStepWithThePicture) {
    for (const auto kind : {sound_test::ServerKind::PulseAudio, sound_test::ServerKind::PipeWire}) {
        sound_test::SoundServer server({.kind = kind, .sinkRateHz = 48000, .user = std::nullopt});
        SCOPED_TRACE(server.name());
        if (!server.running()) {
            ADD_FAILURE() << server.whyNot();
            continue;
        }
        const auto before = folder / "before.raw";
        const auto after = folder / "after.raw";
        sound_test::MonitorCapture first(server, before);
        std::optional<sound_test::MonitorCapture> again;
        bool restarted = false;
        const auto result = runIntro(14s, std::nullopt, {}, [&](pid_t) {
            std::this_thread::sleep_for(8s);
            server.crash();
            first.stop();
            std::this_thread::sleep_for(1s);
            restarted = server.start();
            if (restarted) again.emplace(server, after);
        });
        std::this_thread::sleep_for(300ms);
        ASSERT_TRUE(restarted) << server.whyNot();
        again->stop();
        EXPECT_EQ(result.exitCode, 255) << result.err;
        EXPECT_TRUE(Says(result, "plomf: the sound device was lost at ")) << result.err;
        EXPECT_TRUE(Says(result, "plomf: the sound device is back at ")) << result.err;
        EXPECT_TRUE(Says(result, "1 losses of the device")) << result.err;

        const auto wav = this->wav();
        const auto heardBefore = sound_test::ReadRawSamples(before);
        const auto heardAfter = sound_test::ReadRawSamples(after);
        // The music starts 2.34 s into the run, which may wait up to 2 s for
        // the device: 3 s of it were heard before the crash.
        const sound_test::CaptureMatch match = sound_test::MatchCapture(wav, heardBefore, 3);
        ExpectEveryNoteHeard(match, result, 3);
        const sound_test::CaptureMatch resumed = sound_test::MatchResumedCapture(wav, heardAfter, 2);
        ExpectEveryNoteHeard(resumed, result, 2);
        // The new server's recording began as it started.
        const auto sounding = [](const sound_test::Stereo& s) { return s != sound_test::Stereo{}; };
        const auto firstSound = std::find_if(heardAfter.begin(), heardAfter.end(), sounding);
        EXPECT_LT(static_cast<double>(firstSound - heardAfter.begin()) / 48000, 2.0);
        // Heard as long after the machine made it as before the crash: the
        // sound is back in step with the picture, both paced by the wall
        // clock meanwhile.
        const auto wavFirst = std::find_if(wav.begin(), wav.end(), sounding);
        const double delayBefore = first.firstSoundAt() - static_cast<double>(wavFirst - wav.begin()) / 48000;
        const double delayAfter = again->firstSoundAt() - resumed.resumedAt;
        EXPECT_NEAR(delayAfter, delayBefore, 0.1) << result.err;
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
    const auto at = run.result.err.find("plomf: picture at most ");
    ASSERT_NE(at, std::string::npos) << run.result.err;
    EXPECT_LT(std::stod(run.result.err.substr(at + 23)), 1000.0 / 59.94) << run.result.err;
}

// The whole program stopped for a second (SIGSTOP, as a debugger or a
// suspended terminal job would) holds its sound back: the summary says so.
TEST_F(HeardSound, AStoppedProgramsSummaryNamesTheStallAndTheSoundHeldBack) {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", (folder / "stopped.raw").c_str(), 1);
    const auto result = runIntro(6s, std::nullopt, {}, [](pid_t child) {
        std::this_thread::sleep_for(3s);
        kill(child, SIGSTOP);
        std::this_thread::sleep_for(1s);
        kill(child, SIGCONT);
    });
    EXPECT_EQ(result.exitCode, 255) << result.err;
    const auto at = result.err.find(" late asks (");
    ASSERT_NE(at, std::string::npos) << result.err;
    const auto from = result.err.rfind(", ", at);
    EXPECT_GE(std::stoi(result.err.substr(from + 2)), 1) << result.err;
    EXPECT_GT(std::stod(result.err.substr(at + 12)), 900) << result.err;
}

}  // namespace

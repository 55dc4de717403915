// A voice heard alone from the inspector, as a person does it: in the real
// program's window, a click on the right music voice's row. The sound device
// (SDL's disk driver) then plays that voice alone: the music's voices are
// panned hard left and hard right, so it is the run's WAV with its left
// channel silent, sample for sample, and still after a seek, which replays
// the run on a new machine. The WAV keeps the card's whole mix.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "WatchedIntro.h"
#include "host/IntroProcess.h"
#include "sound/CaptureComparison.h"

namespace {

using host_test::EndsWithin;
using host_test::RunIntroProcess;
using host_test::TemporaryFolder;
using sound_test::Stereo;
using namespace std::chrono_literals;
using namespace window_test;

// The colour of the mark at a voice's place on its bar in the panel.
constexpr std::uint8_t kPlace[3] = {0xFF, 0x50, 0x50};

// The rows of the screen, within the window's panel, where a voice's bar begins, top to bottom.
std::vector<int> VoiceBars(const std::vector<std::uint8_t>& screen, const Geometry& window) {
    std::vector<int> bars;
    for (int y = window.y, last = -2; y < window.y + window.height; ++y)
        for (int x = window.x + 640; x < window.x + window.width; ++x) {
            const std::size_t at = 3 * (static_cast<std::size_t>(y) * kScreenWidth + static_cast<std::size_t>(x));
            if (std::equal(kPlace, kPlace + 3, screen.begin() + static_cast<std::ptrdiff_t>(at))) {
                if (y > last + 1) bars.push_back(y);
                last = y;
                break;
            }
        }
    return bars;
}

class Solo : public WatchedIntroTest {};

TEST_F(Solo, AClickOnTheRightVoiceMakesTheDevicePlayItAloneOverASeekAndTheWavKeepsBoth) {
    TemporaryFolder out;
    ASSERT_EQ(RunIntroProcess(RunArguments({"--headless", "--wav", (out / "whole.wav").string()})).exitCode, 0);
    const std::vector<Stereo> whole = sound_test::ReadWavSamples(out / "whole.wav");
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", (out / "heard.raw").c_str(), 1);
    std::vector<int> bars;
    std::string soloTitle;
    const auto result =
        RunIntroProcess(RunArguments({"--scale", "1", "--wav", (out / "run.wav").string()}), [&](pid_t child) {
            Geometry window = IntroWindow();
            // Both music voices play from 2.35 s on.
            std::this_thread::sleep_for(3500ms);
            Xdotool("key Tab");
            for (const auto deadline = std::chrono::steady_clock::now() + 5s;
                 window.width != 640 + 480 && std::chrono::steady_clock::now() < deadline;
                 std::this_thread::sleep_for(20ms))
                window = IntroWindow();
            std::this_thread::sleep_for(200ms);
            bars = VoiceBars(Screenshot(out / "panel.png"), window);
            if (bars.size() == 2) {
                Xdotool("mousemove " + std::to_string(window.x + 640 + 240) + " " + std::to_string(bars[1] + 2) +
                        " click 1");
                for (const auto deadline = std::chrono::steady_clock::now() + 5s;
                     soloTitle.find("voice 1 alone") == std::string::npos &&
                     std::chrono::steady_clock::now() < deadline;
                     std::this_thread::sleep_for(20ms))
                    soloTitle = IntroTitle();
                // A seek 5 s back from about 7.5 s replays the run to 2.5 s, where both voices play again.
                std::this_thread::sleep_for(3000ms);
                Xdotool("key Left");
                std::this_thread::sleep_for(3000ms);
            }
            Xdotool("key Escape");
            EndsWithin(child, 10s);
        });
    EXPECT_EQ(result.exitCode, 255) << result.err;
    ASSERT_EQ(bars.size(), 2u) << "the panel does not show both music voices";
    EXPECT_NE(soloTitle.find("voice 1 alone"), std::string::npos) << soloTitle;

    // The WAV is the card's whole mix: the headless run's, as far as the run went.
    const std::vector<Stereo> run = sound_test::ReadWavSamples(out / "run.wav");
    ASSERT_GT(run.size(), 48000u * 5);
    const auto differs = std::mismatch(run.begin(), run.end(), whole.begin()).first;
    EXPECT_EQ(differs, run.end()) << "the WAV changed at sample " << differs - run.begin() << " of " << run.size()
                                  << " (" << whole.size() << " in the headless run's)";

    // What the device played since the solo: the last sound on the left ends
    // it. Its first two seconds, before the seek, are the right voice alone;
    // after the seek the device's samples fall between the WAV's (its
    // resampling starts again at the seek's frame), and the left stays silent.
    const std::vector<Stereo> heard = sound_test::ReadRawSamples(out / "heard.raw");
    const auto lastLeft = std::find_if(heard.rbegin(), heard.rend(), [](Stereo s) { return s.left != 0; });
    ASSERT_NE(lastLeft, heard.rend()) << "the device never played the left voice";
    const std::size_t alone = static_cast<std::size_t>(lastLeft - heard.rbegin());
    ASSERT_GT(alone, 48000u * 5) << "less than five seconds of the right voice alone, over the seek";
    const auto soloed = heard.end() - static_cast<std::ptrdiff_t>(alone);
    const std::vector<Stereo> beforeSeek(soloed, soloed + 2 * 48000);
    std::vector<Stereo> rightOnly = whole;
    for (Stereo& sample : rightOnly) sample.left = 0;
    const sound_test::CaptureMatch match = sound_test::MatchResumedCapture(rightOnly, beforeSeek, 1.5);
    EXPECT_TRUE(match.faultless()) << match.describe();
    EXPECT_GE(match.comparedSeconds, 1.49) << match.describe();
    EXPECT_TRUE(std::any_of(heard.end() - 48000, heard.end(), [](Stereo s) { return s.right != 0; }))
        << "the right voice went silent after the seek";
}

}  // namespace

#pragma once
// Looking at the intro's window from outside, as a person or a screen
// recorder does: where it is, what it is titled, what it shows, keys typed
// into it, and whether the process has ended.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "host/IntroProcess.h"
#include "window/VirtualDisplayTest.h"

namespace window_test {

inline constexpr int kScreenWidth = 1280;  // the virtual display's screen
inline constexpr int kScreenHeight = 1024;

// The arguments of a short watched run: `--machine host` (about 9.15 s, the
// first caption held from 1.15 s to 2.15 s) with a fixed seed, then `more`.
std::vector<std::string> RunArguments(std::vector<std::string> more);

// Whether the child has ended, and waiting for it with a limit.
using host_test::EndsWithin;
using host_test::Exited;

// Runs xdotool with `arguments`, expecting it to succeed.
void Xdotool(const std::string& arguments);
// Sends the child `signal`, or, when it is 0, types `key` into the window.
void SignalOrKey(pid_t child, int signal, const std::string& key);

struct Geometry {
    int x = 0, y = 0, width = 0, height = 0;
};
// Where the intro's window lies on the screen, once it is there.
Geometry IntroWindow();
// The intro window's title now.
std::string IntroTitle();

// The whole X screen as RGB, 3 bytes a pixel, as a screen recorder sees it.
std::vector<std::uint8_t> Screenshot(const std::filesystem::path& png);

// FOLDER/frame-NNNNNN.png, as --frames names them.
std::filesystem::path FramePng(const std::filesystem::path& folder, std::uint64_t frame);

// Pixels of the window on the screen that differ from the frame shown at
// `scale` times its size; -1 when either picture is missing.
int PixelsDifferingFromFrame(const std::vector<std::uint8_t>& screen, const Geometry& window,
                             const std::filesystem::path& framePng, int scale);

// Tests of the real program in a window: skipped without the tools, with
// SDL's silent sound device unless a test chooses another.
class WatchedIntroTest : public VirtualDisplayTest {
protected:
    static_assert(VirtualDisplayTest::kScreenWidth == window_test::kScreenWidth &&
                  VirtualDisplayTest::kScreenHeight == window_test::kScreenHeight);
    void SetUp() override;
    void TearDown() override;
};

}  // namespace window_test

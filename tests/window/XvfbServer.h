#pragma once
// A virtual X display for the window tests: starts Xvfb on a display number
// it picks itself, points DISPLAY at it, and stops it at the end.

#include <sys/types.h>

#include <string>

namespace window_test {

class XvfbServer {
public:
    // Starts a screen of this size; running() tells whether it came up, and why not.
    XvfbServer(int width, int height);
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    bool running() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    // Kills the server at once, as a crash would, for tests of losing the display.
    void kill();
    const std::string& whyNot() const { return whyNot_; }

private:
    pid_t pid_ = -1;
    std::string whyNot_;
};

}  // namespace window_test

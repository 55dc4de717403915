/*
 * Explains a failed window opening by reading the display variables from the environment, working
 * out the local socket each one implies and checking that it exists. A missing socket gives a
 * definite reason; otherwise SDL's own message is passed on.
 */
#include "host/native/window/DisplayDiagnosis.h"

#include <sys/stat.h>

#include <cstdlib>
#include <string_view>

namespace host {
namespace {

bool IsSocket(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISSOCK(status.st_mode);
}

// The local socket of an X display such as ":99", "unix:0" or ":0.1"; empty for a display on another host.
std::string XSocketOf(std::string_view display) {
    // The last colon separates host from number: "unix:0.1" gives host "unix" and, with the screen
    // cut off, number "0", so the result ends in "X0".
    const auto colon = display.rfind(':');
    if (colon == std::string_view::npos) return "";
    const std::string_view host = display.substr(0, colon);
    if (!host.empty() && host != "unix" && host != "localhost") return "";
    std::string_view number = display.substr(colon + 1);
    number = number.substr(0, number.find('.'));
    if (number.empty() || number.find_first_not_of("0123456789") != std::string_view::npos) return "";
    return "/tmp/.X11-unix/X" + std::string(number);
}

std::string WhyNoX(const std::string& display, const std::string& sdlError) {
    const std::string socket = XSocketOf(display);
    // An empty socket means the name gave no local path to check, so SDL's message is used.
    if (!socket.empty() && !IsSocket(socket))
        return "cannot open the X display " + display + ": no X server listens there";
    return "cannot open the X display " + display + ": " + sdlError;
}

std::string WhyNoWayland(const std::string& display, const std::string& sdlError) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // An absolute path stands by itself; other names are taken relative to the runtime folder.
    const std::string socket = display.starts_with('/') ? display : std::string(runtime ? runtime : "") + "/" + display;
    if (!IsSocket(socket)) return "cannot open the Wayland display " + display + ": no compositor listens there";
    return "cannot open the Wayland display " + display + ": " + sdlError;
}

}  // namespace

std::string WhyNoDisplay(const std::string& sdlError) {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    std::string why;
    if (wayland && *wayland) why = WhyNoWayland(wayland, sdlError);
    // With both variables set, both reasons appear, Wayland's first, joined by "; ".
    if (x && *x) why += (why.empty() ? "" : "; ") + WhyNoX(x, sdlError);
    return why.empty() ? sdlError : why;
}

}  // namespace host

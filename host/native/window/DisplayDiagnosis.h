#pragma once
// Why no window could open, in words a user can act on: which display the
// environment names, and whether anything listens there. SDL says only that
// its driver is "not available", as if the system had no such display
// server at all.

#include <string>

namespace host {

// The reason, e.g. "cannot open the X display :99: no X server listens
// there", for the displays DISPLAY and WAYLAND_DISPLAY name; `sdlError`
// closes it when the display looks reachable.
std::string WhyNoDisplay(const std::string& sdlError);

}  // namespace host

#pragma once
// The exit code every host gives a bad option or option value: the command
// line's --NAME VALUE and the web page's URL parameters alike (from the BSD
// sysexits set).

namespace host {

inline constexpr int kExitUsage = 64;

}  // namespace host

#pragma once
// Outputs that would destroy each other or what the program reads: two
// outputs on one file, or an output on one of the program's DOS files.
// Checked before anything is created.

#include <optional>
#include <string>

#include "host/native/cli/Options.h"

namespace host {

// The first clash as one line naming both paths (without "intro: "), or nothing.
std::optional<std::string> FindOutputClash(const Options& options);

}  // namespace host

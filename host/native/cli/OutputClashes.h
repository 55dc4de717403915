#pragma once
// Outputs that would destroy each other or the program: two outputs on one
// file (a device such as /dev/null aside), an output among the frames of
// --frames, an output on one of the program's DOS files or on a name DOS
// would take for one (its names match in any case), an output on the
// executable or its video recorder module. Checked before anything is created.

#include <optional>
#include <string>

#include "host/native/cli/Options.h"

namespace host {

// The first clash as one line naming both paths (without "intro: "), or nothing.
std::optional<std::string> FindOutputClash(const Options& options);

}  // namespace host

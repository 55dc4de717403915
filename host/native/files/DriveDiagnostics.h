#pragma once
// The host's own words about the DOS files a run could not open, for after
// the program's DOS report: one line per file naming the host folders it was
// looked for in, or the host file that could not be opened, and the likely fix.

#include <span>
#include <string>
#include <vector>

#include "host/native/files/HostDrive.h"

namespace host {

// One line (without "intro: ") per file name among `failures`.
std::vector<std::string> DescribeFailedOpens(std::span<const FailedOpen> failures);

// After a run that ended with `exitCode`: when that is the program's end
// after an error (neither the normal end nor Ctrl-C), the lines about the
// drive's failed opens, on standard error after what the program wrote.
void ExplainFailedOpens(int exitCode, const HostDrive& drive);

}  // namespace host

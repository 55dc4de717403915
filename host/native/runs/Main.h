#pragma once
// The program on the Linux side: options, outputs, and the run.

namespace host {

// Returns the process's exit code.
int Main(int argc, char** argv);

}  // namespace host

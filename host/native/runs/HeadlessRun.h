#pragma once
// A run without a window: as fast as the host computes it, every output
// still exact in machine time, its progress shown when standard error is a
// terminal; with --start-at the files begin there.

#include "host/native/cli/Options.h"
#include "host/native/runs/GatedFiles.h"
#include "host/native/runs/StandardOutputConsole.h"
#include "machine/Machine.h"

namespace host {

// Runs the program once and finishes the files; returns the exit code.
int RunHeadless(const Options& options, const machine::MachineConfig& config, GatedFiles& files,
                StandardOutputConsole& console);

}  // namespace host

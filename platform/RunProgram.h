#pragma once
// Starting the program on a machine, as a host does: the runtime's start-up,
// the program's entry, and the end on every path. EndProgram
// (platform/ProgramEnd.h) unwinds to RunProgram, which writes what the end
// writes, finishes the machine's output and hands the exit code back to the
// host, which then finishes its own outputs. The program's code never sees
// this mechanism.

#include "machine/Machine.h"
#include "platform/ProgramEnd.h"

namespace platform {

// Runs the program on the machine: start-up, `entry`, and the end on every
// path. Returns the exit code.
int RunProgram(machine::Machine& machine, void (*entry)());

}  // namespace platform

#pragma once
// A frame's state as one line of JSON (JSON Lines), the schema the README's
// "State file" section fixes: the machine's part from machine::MachineState,
// the program's part (the scene, the last graphics call) from the host,
// which learns them from the trace's graphics calls.
//
// Numbers are plain JSON numbers. The doubles (addresses with their
// fraction, the pitch, the mixing rate) are printed in the shortest form
// that reads back to the same double, so an integral one has no fraction.
// Text is ASCII: `"` and `\` escaped with a backslash, every other byte
// below 0x20 or from 0x7F up as \u00XX (a byte from 0x80 up read as its
// Latin-1 character).

#include <optional>
#include <string>
#include <string_view>

#include "machine/MachineState.h"

namespace host {

// The program's part of a frame's state.
struct ProgramAtFrame {
    std::optional<std::string_view> scene;     // the scene in progress, as a person reads it
    std::optional<std::string_view> lastCall;  // the last graphics call, as the trace shows it
};

// Appends the state's line, "\n" included, to `line`.
void AppendFrameStateJson(std::string& line, const machine::MachineState& state, const ProgramAtFrame& program);

}  // namespace host

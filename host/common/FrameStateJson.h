#pragma once
// A frame's state as one line of JSON (JSON Lines), the schema the README's
// "State file" section fixes: the machine's part from machine::MachineState,
// the program's part (the scene, the last graphics call) from the host,
// which learns them from the trace's graphics calls.
//
// Numbers are plain JSON numbers. The doubles (addresses with their
// fraction, the pitch, the mixing rate) are printed in the shortest form
// that reads back to the same double, so an integral one has no fraction
// (std::to_chars; where the standard library lacks it for doubles, the
// fewest significant digits from 15 that read back).
// Text is ASCII: `"` and `\` escaped with a backslash, every other byte
// below 0x20 or from 0x7F up as \u00XX (a byte from 0x80 up read as its
// Latin-1 character).

#include <array>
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

class FrameStateJson {
public:
    // Appends the state's line, "\n" included, to `line`. A voice unchanged
    // since the state before is copied from that line's text: most voices
    // stand still for most of a run.
    void append(std::string& line, const machine::MachineState& state, const ProgramAtFrame& program);

private:
    void appendVoices(std::string& line, const machine::CardState& card);

    std::array<machine::VoiceState, 32> voices_{};
    std::array<std::string, 32> voiceText_{};
};

}  // namespace host

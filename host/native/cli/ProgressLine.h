#pragma once
// The one updating line a headless run shows on a terminal: the scene, the
// machine time and how many times faster than real time the run goes, e.g.
//   intro: caption "don't ask!"  5.2 s  131x real time
// The scene comes from the graphics calls of the trace (SceneTimeline).
// The line is redrawn a few times a second of wall time at most and leaves
// the cursor at its start, so anything else written to the terminal covers
// it; it is cleared before the program's own output and at the end.

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

#include "host/common/SceneTimeline.h"
#include "machine/MachineTime.h"
#include "machine/Sinks.h"

namespace host {

class ProgressLine final : public machine::TraceSink, public machine::ConsoleSink {
public:
    static constexpr std::chrono::milliseconds kRedrawInterval{250};

    // Draws on `terminal`; the program's own output goes on to `console`.
    ProgressLine(std::FILE* terminal, machine::ConsoleSink& console);

    // Notes the scene a graphics call begins.
    void graphicsCalled(machine::MachineTime t, std::string_view call) override;
    // Clears the line, then hands the program's text on.
    void written(std::string_view text) override;

    // Redraws the line for machine time `now` unless it was drawn a moment ago.
    void update(machine::MachineTime now);
    // Removes the line (at the end of the run).
    void clear();

private:
    std::FILE* terminal_;
    machine::ConsoleSink& console_;
    SceneTimeline scenes_;
    std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point nextRedraw_ = started_;
    std::size_t shownWidth_ = 0;  // characters on the terminal now
};

}  // namespace host

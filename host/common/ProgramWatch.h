#pragma once
// The program's part of a frame's state, learnt from the trace's graphics
// calls: the scene in progress and the last call. It must hear every call
// from the run's start, so it listens before any gate.

#include <string>
#include <string_view>

#include "host/common/FrameStateJson.h"
#include "host/common/SceneTimeline.h"
#include "machine/Sinks.h"

namespace host {

class ProgramWatch final : public machine::TraceSink {
public:
    void graphicsCalled(machine::MachineTime t, std::string_view call) override;
    // As the calls so far leave it; valid until the next call.
    ProgramAtFrame now() const;

private:
    SceneTimeline scenes_;
    std::string lastCall_;
    bool called_ = false;
};

}  // namespace host

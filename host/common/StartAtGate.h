#pragma once
// Opens a gate where a run's start-at target lies, for a run that goes
// straight through (a headless one): at once at the first frame from a
// moment, or, for a scene, at the first frame from the scene's first call.

#include <string_view>

#include "host/common/OutputGate.h"
#include "host/common/SceneTimeline.h"
#include "host/common/SeekTarget.h"

namespace host {

class StartAtGate final : public machine::TraceSink {
public:
    StartAtGate(const SeekTarget& target, OutputGate& gate);

    void graphicsCalled(machine::MachineTime t, std::string_view call) override;
    // Whether the run's graphics calls must reach this sink.
    bool needsCalls() const { return !gate_.open(); }

private:
    SeekTarget target_;
    OutputGate& gate_;
    SceneTimeline scenes_;
};

}  // namespace host

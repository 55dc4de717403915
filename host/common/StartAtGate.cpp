#include "host/common/StartAtGate.h"

namespace host {

StartAtGate::StartAtGate(const SeekTarget& target, OutputGate& gate) : target_(target), gate_(gate) {
    if (const auto* moment = std::get_if<machine::MachineTime>(&target_)) gate_.openAtFrame(FirstFrameFrom(*moment));
}

void StartAtGate::graphicsCalled(machine::MachineTime t, std::string_view call) {
    if (gate_.open()) return;
    scenes_.graphicsCalled(t, call);
    if (Reached(target_, t, scenes_)) gate_.openAtFrame(FirstFrameFrom(t));
}

}  // namespace host

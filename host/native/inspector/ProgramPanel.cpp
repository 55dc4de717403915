#include "host/native/inspector/Panels.h"

namespace host {

void ShowProgram(const InspectedFrame& frame) {
    const machine::MachineState& state = frame.state;
    ImGui::Text("frame %llu   %.3f s", static_cast<unsigned long long>(state.frame),
                static_cast<double>(state.time) / machine::kSecond);
    ImGui::TextUnformatted(frame.scene.c_str());
    ImGui::Text("last call: %s", frame.lastCall.empty() ? "none yet" : frame.lastCall.c_str());
    ImGui::Text("%llu graphics calls so far", static_cast<unsigned long long>(state.display.graphicsCalls));
}

}  // namespace host

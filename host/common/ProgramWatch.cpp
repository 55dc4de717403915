#include "host/common/ProgramWatch.h"

namespace host {

void ProgramWatch::graphicsCalled(machine::MachineTime t, std::string_view call) {
    scenes_.graphicsCalled(t, call);
    lastCall_.assign(call);
    called_ = true;
}

ProgramAtFrame ProgramWatch::now() const {
    ProgramAtFrame program;
    if (scenes_.current()) program.scene = scenes_.currentTitle();
    if (called_) program.lastCall = lastCall_;
    return program;
}

}  // namespace host

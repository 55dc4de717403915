#include "platform/CallTrace.h"

#include "platform/MachineBinding.h"

namespace platform {

bool CallsTraced() { return BoundMachine().tracingCalls(); }

void TraceGraphicsCall(std::string_view call) {
    machine::Machine& m = BoundMachine();
    m.trace().graphicsCalled(m.now(), call);
}

}  // namespace platform

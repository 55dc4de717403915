#include "platform/Wait.h"

#include "platform/MachineBinding.h"

namespace platform {

void WaitMilliseconds(std::uint16_t milliseconds) {
    machine::Machine& m = BoundMachine();
    m.trace().waited(m.now(), milliseconds);
    // A busy wait, so a Ctrl-C during it ends the program at its end at the
    // latest; each millisecond is its own step, so it ends within one.
    for (std::uint16_t ms = 0; ms < milliseconds; ++ms) Spend(machine::kMillisecond);
}

}  // namespace platform

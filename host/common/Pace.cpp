/*
 * Compares machine time with the host's clock to make the machine wait, go on or take a new
 * origin.
 */
#include "host/common/Pace.h"

#include "machine/VgaDisplay.h"

namespace host {

std::optional<machine::MachineTime> Pace::waitFor(machine::MachineTime now, HostClockNs clock) {
    const machine::MachineTime shown = machineTimeAt(clock);
    // With a lead of 40 and 10 left after the wait, a machine at 150 against a clock at 100 waits
    // until 140.
    if (now > shown + lead_) return now - leadAfterWait_;
    if (shown > now + kLongestLag) startAt(now, clock);
    return std::nullopt;
}

bool FrameReadWhole(machine::MachineTime frameStart, machine::MachineTime now) {
    return now >= frameStart + machine::VgaDisplay::LineMoment(machine::VgaDisplay::kHeight);
}

}  // namespace host

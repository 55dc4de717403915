#pragma once
// The arithmetic of playing a run in real time, whatever clock a host has:
// machine time follows the host's clock from an origin; the machine may run
// up to a lead ahead of it and waits when it gets further; after a stall
// longer than the longest lag (the process stopped, a hidden tab) the clock's
// present becomes the new origin rather than the machine racing through the
// time lost. A pause stops on a frame once the beam has read it whole.

#include <cstdint>
#include <optional>

#include "machine/MachineTime.h"

namespace host {

// A reading of the host's clock in nanoseconds; only differences count.
using HostClockNs = std::int64_t;

class Pace {
public:
    static constexpr machine::MachineTime kLongestLag = 250 * machine::kMillisecond;

    // The machine waits once it is more than `lead` ahead of the clock, until
    // only `leadAfterWait` is left.
    Pace(machine::MachineTime lead, machine::MachineTime leadAfterWait) : lead_(lead), leadAfterWait_(leadAfterWait) {}

    // From the clock's reading `clock` on, machine time `moment` is now.
    void startAt(machine::MachineTime moment, HostClockNs clock) {
        machineOrigin_ = moment;
        clockOrigin_ = clock;
    }
    // The machine time the clock stands for at `clock`.
    machine::MachineTime machineTimeAt(HostClockNs clock) const {
        return machineOrigin_ + static_cast<machine::MachineTime>(clock > clockOrigin_ ? clock - clockOrigin_ : 0);
    }
    // The machine at `now`, the clock at `clock`: the machine time the clock
    // must reach before the machine goes on, or none. A clock more than the
    // longest lag ahead starts again from `now`.
    std::optional<machine::MachineTime> waitFor(machine::MachineTime now, HostClockNs clock);

private:
    machine::MachineTime lead_;
    machine::MachineTime leadAfterWait_;
    machine::MachineTime machineOrigin_ = 0;
    HostClockNs clockOrigin_ = 0;
};

// Whether the beam, at `now`, has read the visible lines of the frame that
// began at `frameStart`: a pause on that frame may hold it from then on.
bool FrameReadWhole(machine::MachineTime frameStart, machine::MachineTime now);

}  // namespace host

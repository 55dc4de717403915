#pragma once
// Keeps a run shown in real time in step with a host's clock, whatever the
// clock is (the wall clock, the page's audio clock): the pacer acts once per
// interval of machine time, catching the machine's frames and sound up to
// the moment, and holds the machine back while it is more than a lead ahead
// of the clock (Pace's arithmetic, with its fresh start after a stall). Its
// waits go to the host a slice at a time, so the host keeps its picture and
// input going, and end early when the host is interrupted.

#include <optional>

#include "host/common/Pace.h"
#include "machine/Machine.h"
#include "machine/MachineTime.h"

namespace host {

// The host's clock and its way to wait.
class HostClock {
public:
    virtual HostClockNs reading() const = 0;
    // Waits up to `atMost` of the clock (less is fine), keeping the host's
    // picture and input going meanwhile.
    virtual void wait(machine::MachineTime atMost) = 0;
    // Whether a wait ends at once: a Ctrl-C, or the person asked for something.
    virtual bool interrupted() const = 0;

protected:
    ~HostClock() = default;
};

class ClockPacer {
public:
    // The machine waits once it is `lead` ahead of the clock, until only
    // `leadAfterWait` is left; the pacer acts once per `interval`.
    ClockPacer(HostClock& clock, machine::MachineTime lead, machine::MachineTime leadAfterWait,
               machine::MachineTime interval)
        : clock_(clock), pace_(lead, leadAfterWait), interval_(interval) {}

    // Paces `machine` from machine time `from`, the moment shown now.
    void attach(machine::Machine& machine, machine::MachineTime from);
    bool attached() const { return machine_ != nullptr; }
    // The machine at `now`: whether an interval has passed since the pacer
    // last acted. If so, the machine's devices are caught up to `now`.
    bool act(machine::MachineTime now);
    // Holds the machine at `now` back while it is more than the lead ahead of the clock.
    void keepUp(machine::MachineTime now);
    // From now on the clock stands for machine time `moment` (after a pause, a stall).
    void startAt(machine::MachineTime moment) { pace_.startAt(moment, clock_.reading()); }
    // The machine time the clock stands for now.
    machine::MachineTime shownMoment() const { return pace_.machineTimeAt(clock_.reading()); }
    // Waits until the clock reaches machine time `moment`, or an interruption.
    void waitUntil(machine::MachineTime moment);
    // After the run: its devices caught up to its end, waits until the clock reaches it.
    void playOut();
    // The pacer acts next at `moment` at the earliest (none: never).
    void actNextAt(std::optional<machine::MachineTime> moment) { next_ = moment.value_or(kNever); }

private:
    static constexpr machine::MachineTime kNever = ~machine::MachineTime{0};

    HostClock& clock_;
    Pace pace_;
    machine::MachineTime interval_;
    machine::Machine* machine_ = nullptr;
    machine::MachineTime next_ = kNever;  // nothing to do until attached
};

}  // namespace host

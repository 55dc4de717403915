#include "host/common/ClockPacer.h"

namespace host {

void ClockPacer::attach(machine::Machine& machine, machine::MachineTime from) {
    machine_ = &machine;
    startAt(from);
    next_ = machine.now();
}

bool ClockPacer::act(machine::MachineTime now) {
    if (now < next_) return false;
    next_ = now + interval_;
    // Frames and sound up to now, even while nothing else touches the devices.
    machine_->catchUp();
    return true;
}

void ClockPacer::keepUp(machine::MachineTime now) {
    if (const std::optional<machine::MachineTime> until = pace_.waitFor(now, clock_.reading())) waitUntil(*until);
}

void ClockPacer::waitUntil(machine::MachineTime moment) {
    for (machine::MachineTime shown = shownMoment(); shown < moment && !clock_.interrupted(); shown = shownMoment())
        clock_.wait(moment - shown);
}

void ClockPacer::playOut() {
    machine_->catchUp();
    waitUntil(machine_->now());
}

}  // namespace host

/*
 * Frame-spaced catch-up whose next_ deadline stays at the largest time until attach.
 */
#include "host/native/runs/HeadlessCatchUp.h"

#include "machine/VgaDisplay.h"

namespace host {
namespace {

const machine::MachineTime kFramePeriod = machine::VgaDisplay::FrameMoment(1);

}  // namespace

void HeadlessCatchUp::attach(machine::Machine& machine) {
    machine_ = &machine;
    next_ = machine.now() + kFramePeriod;
}

void HeadlessCatchUp::catchUp(machine::MachineTime now) {
    // Counted from now, so one long step leads to one catch-up, not several.
    next_ = now + kFramePeriod;
    machine_->catchUp();
    if (progress_) progress_->update(now);
}

}  // namespace host

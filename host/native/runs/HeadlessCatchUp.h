#pragma once
// A headless run is not paced, so nothing else brings the display's frames
// and the card's sound up to the moment while it goes: without this they
// would reach the outputs only at the end, all at once. Once per frame of
// machine time this catches the machine's devices up, so the recordings get
// pictures and sound together as they are made, and redraws the progress line.

#include "host/native/runs/ProgressLine.h"
#include "machine/Machine.h"
#include "machine/MachineTime.h"
#include "machine/Sinks.h"

namespace host {

class HeadlessCatchUp final : public machine::ClockListener {
public:
    // `progress` may be null: no progress line.
    explicit HeadlessCatchUp(ProgressLine* progress) : progress_(progress) {}

    // Starts catching `machine` up; nothing happens before.
    void attach(machine::Machine& machine);
    // Cheap unless a frame's time has passed since the last catch-up.
    void clockAdvanced(machine::MachineTime now) override {
        if (now >= next_) catchUp(now);
    }

private:
    void catchUp(machine::MachineTime now);

    ProgressLine* progress_;
    machine::Machine* machine_ = nullptr;
    machine::MachineTime next_ = ~machine::MachineTime{0};
};

}  // namespace host

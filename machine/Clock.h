#pragma once
// The machine's one clock. It only moves forward.

#include "machine/MachineTime.h"

namespace machine {

class Clock {
public:
    MachineTime now() const { return now_; }
    void advance(MachineTime duration) { now_ += duration; }

private:
    MachineTime now_ = 0;
};

}  // namespace machine

#pragma once
// The one point where the program meets the machine it runs on. Everything in
// platform/ reaches the hardware through the machine bound here; the headers
// the program includes name no machine, and only a host, a test or a
// benchmark binds one.

#include "machine/Machine.h"

namespace platform {

// Binds the program to a machine for as long as the binding lives.
class MachineBinding {
public:
    explicit MachineBinding(machine::Machine& bound);
    ~MachineBinding();
    MachineBinding(const MachineBinding&) = delete;
    MachineBinding& operator=(const MachineBinding&) = delete;

private:
    machine::Machine* previous_;
};

machine::Machine& BoundMachine();

// The time a piece of work takes on the machine: the clock moves on, and a
// Ctrl-C pressed meanwhile ends the program.
void Spend(machine::MachineTime duration);

}  // namespace platform

#include "platform/MachineBinding.h"

#include <cassert>

#include "platform/BreakState.h"
#include "platform/ProgramEnd.h"

namespace platform {
namespace {

machine::Machine* bound = nullptr;

}  // namespace

MachineBinding::MachineBinding(machine::Machine& machine) : previous_(bound) { bound = &machine; }

MachineBinding::~MachineBinding() { bound = previous_; }

machine::Machine& BoundMachine() {
    assert(bound && "the program runs only on a bound machine");
    return *bound;
}

void Spend(machine::MachineTime duration) {
    bound->advance(duration);
    if (Keyboard().ctrlCPressed()) EndProgram(kExitCtrlC);
}

BreakState& Keyboard() {
    static BreakState keyboard;
    return keyboard;
}

}  // namespace platform

#include "platform/Console.h"

#include "platform/MachineBinding.h"

namespace platform {

void ConsoleWrite(std::string_view text) { BoundMachine().console().written(text); }

}  // namespace platform

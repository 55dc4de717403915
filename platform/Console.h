#pragma once
// Text the program writes to the screen through DOS.

#include <string_view>

namespace platform {

void ConsoleWrite(std::string_view text);

}  // namespace platform

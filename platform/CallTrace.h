#pragma once
// The trace of the program's library calls, for whoever debugs it.

#include <string_view>

namespace platform {

// Whether the run wants call events; building their text is then worth it.
bool CallsTraced();
// One graphics call, "Name arguments", at the moment it begins.
void TraceGraphicsCall(std::string_view call);

}  // namespace platform

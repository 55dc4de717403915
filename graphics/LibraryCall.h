#pragma once
// What every call of the library does on entry: report itself to the trace
// at the moment it begins, take the time of entering the library, and, for
// the calls that need a driver, stop the program when InitGraph has not
// succeeded.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/CallTrace.h"
#include "platform/Video.h"

namespace graphics {

// A call's result, shown in the trace after its arguments as " -> value".
struct Returns {
    long value;
};

// Appends one argument of a trace line: a decimal number, a text in double
// quotes (control bytes as \xNN, lower case), or the result.
void AppendTraceArgument(std::string& text, long value);
void AppendTraceArgument(std::string& text, std::string_view quoted);
void AppendTraceArgument(std::string& text, Returns result);

// Whether InitGraph has loaded the driver and set the mode.
bool DriverLoaded();
// Writes "BGI Error: Graphics not initialized (use InitGraph)" and ends the
// program with exit code 1.
[[noreturn]] void StopGraphicsNotInitialised();

// Reports "Name a b c" to the trace; the text is built only when calls are traced.
void ReportCall(std::string_view name, const auto&... arguments) {
    if (!platform::CallsTraced()) return;
    std::string text(name);
    (AppendTraceArgument(text, arguments), ...);
    platform::TraceGraphicsCall(text);
}

// Enters the library: the trace event, then the time of the call's entry.
void EnterLibrary(std::string_view name, const auto&... arguments) {
    ReportCall(name, arguments...);
    platform::SpendLibraryCall();
}

// Enters a call that needs the driver; without it, the error stop.
void EnterDrawingCall(std::string_view name, const auto&... arguments) {
    EnterLibrary(name, arguments...);
    if (!DriverLoaded()) StopGraphicsNotInitialised();
}

}  // namespace graphics

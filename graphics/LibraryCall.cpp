/*
 * Formats the arguments of a trace line and supplies the driver check and error stop that drawing
 * calls use on entry. Each append adds its own leading separator, so a caller starts from the bare
 * name and appends in order, with any result last.
 */
#include "graphics/LibraryCall.h"

#include "graphics/LibraryState.h"
#include "platform/Console.h"
#include "platform/ProgramEnd.h"

namespace graphics {

void AppendTraceArgument(std::string& text, long value) {
    text += ' ';
    text += std::to_string(value);
}

void AppendTraceArgument(std::string& text, std::string_view quoted) {
    text += " \"";
    // A trace event is one line: control bytes (a line end among them) go in as \xNN.
    for (const char c : quoted) {
        // Unsigned, so bytes from 0x80 up pass unchanged even where char is signed.
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7F) {
            text += c;
            continue;
        }
        constexpr char kHex[] = "0123456789abcdef";
        text += "\\x";
        text += kHex[byte >> 4];
        text += kHex[byte & 0x0F];
    }
    text += '"';
}

void AppendTraceArgument(std::string& text, Returns result) {
    text += " -> ";
    text += std::to_string(result.value);
}

bool DriverLoaded() { return Library().initialised; }

void StopGraphicsNotInitialised() {
    platform::ConsoleWrite("BGI Error: Graphics not initialized (use InitGraph)\n");
    platform::EndProgram(platform::kExitGraphicsError);
}

}  // namespace graphics

#pragma once
// How the program ends, as the runtime ends it. Every end of the program
// (normal, file error, the graphics library's error stop, Ctrl-C) passes
// through EndProgram, which never returns; what the end writes and how the
// host finishes its outputs is RunProgram's (platform/RunProgram.h). A
// Ctrl-Break recorded during the run makes every end, a Ctrl-C or a file
// error too, write "^C" and exit with 255; a file error's report is then not
// written.

#include <cstdint>

namespace platform {

inline constexpr int kExitNormal = 0;
inline constexpr int kExitGraphicsError = 1;
inline constexpr int kExitCtrlC = 255;

// Where in the program's code a failing operation stands, for the runtime
// error report: segment and offset.
struct CodeAddress {
    std::uint16_t segment = 0;
    std::uint16_t offset = 0;
};

[[noreturn]] void EndProgram(int exitCode);
// Ends with "Runtime error NNN at SSSS:OOOO." and the error number as exit code.
[[noreturn]] void EndWithRuntimeError(std::uint16_t errorNumber, CodeAddress where);

}  // namespace platform

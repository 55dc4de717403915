#pragma once
// The process's exit codes. The program's own ends pass through unchanged:
//   0    normal end
//   1    the graphics library's error stop ("BGI Error: ...")
//   N    a file error: the runtime error number (2 file not found, 3 path not
//        found, 5 access denied, 152 drive not ready, ...), after its report
//   255  Ctrl-C (SIGINT, SIGTERM, SIGHUP) or a Ctrl-Break (SIGQUIT) during the run
// The host adds its own, from the BSD sysexits set:

#include "host/common/ExitCodes.h"  // kExitUsage: a bad option or option value

namespace host {

inline constexpr int kExitSystemRefused = 71;  // the system refused the working folder, a thread or memory
inline constexpr int kExitCannotCreate = 73;   // an output file or folder could not be created
inline constexpr int kExitOutputFailed = 74;   // writing an output failed during the run

}  // namespace host

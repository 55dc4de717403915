#include "host/native/cli/Version.h"

#include "BuildCommit.h"

namespace host {

std::string VersionText() { return std::string("intro 1.0 (commit ") + INTRO_BUILD_COMMIT + ")"; }

}  // namespace host

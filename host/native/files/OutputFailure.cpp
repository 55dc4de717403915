#include "host/native/files/OutputFailure.h"

#include <cstdio>
#include <cstring>

#include "platform/BreakState.h"

namespace host {

void OutputFailure::report(const std::filesystem::path& file, int error) {
    std::lock_guard lock(mutex_);
    if (happened_.exchange(true)) return;
    std::fprintf(stderr, "intro: cannot write %s: %s\n", file.c_str(), std::strerror(error));
    std::fflush(stderr);
    platform::Keyboard().pressCtrlC();
}

}  // namespace host

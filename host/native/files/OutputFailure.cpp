#include "host/native/files/OutputFailure.h"

#include <cstdio>
#include <cstring>

#include "host/native/files/PartialOutput.h"
#include "platform/BreakState.h"

namespace host {

void OutputFailure::report(const std::filesystem::path& file, int error) {
    std::lock_guard lock(mutex_);
    if (happened_.exchange(true)) return;
    // Writers may name the partial file they write; the user knows only the output.
    const std::filesystem::path output = FinalPathOfPartial(file).value_or(file);
    std::fprintf(stderr, "intro: cannot write %s: %s\n", output.c_str(), std::strerror(error));
    std::fflush(stderr);
    platform::Keyboard().pressCtrlC();
}

}  // namespace host

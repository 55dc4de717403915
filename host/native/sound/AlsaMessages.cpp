#include "host/native/sound/AlsaMessages.h"

#include <dlfcn.h>

namespace host {

namespace {

void Ignore(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

void SilenceAlsaMessages() {
    // Kept loaded for the rest of the process, so the handler stays set.
    static void* const alsa = ::dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
    if (!alsa) return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    if (auto set = reinterpret_cast<SetHandler>(::dlsym(alsa, "snd_lib_error_set_handler"))) set(Ignore);
}

}  // namespace host

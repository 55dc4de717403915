/*
 * Resolves the listed SDL functions into a table of pointers on first use and keeps the outcome
 * for the rest of the process. LoadSdl reports that outcome and must have returned true before Sdl
 * hands out the table. A failure is kept too, so a later LoadSdl gives the same reason without
 * trying again.
 */
#include "host/native/sdl/SdlLibrary.h"

#include <dlfcn.h>

#include <cstdlib>

namespace host {

namespace {

// The runtime library the headers are from: SDL 2 keeps this name for all its versions.
constexpr const char* kSdlLibrary = "libSDL2-2.0.so.0";

struct Loaded {
    SdlLibrary functions;
    bool ok = false;
    std::string whyNot;
};

Loaded Load() {
    Loaded loaded;
    void* library = ::dlopen(kSdlLibrary, RTLD_LAZY | RTLD_LOCAL);
    if (!library) {
        const char* error = ::dlerror();
        loaded.whyNot = error ? error : kSdlLibrary;
        return loaded;
    }
// The first missing name ends Load with ok still false, so a half-filled table never gets out
// through Sdl.
#define INTRO_SDL_LOOKUP(name)                                                                            \
    loaded.functions.name = reinterpret_cast<decltype(SdlLibrary::name)>(::dlsym(library, "SDL_" #name)); \
    if (!loaded.functions.name) {                                                                         \
        loaded.whyNot = std::string(kSdlLibrary) + " has no SDL_" #name;                                  \
        return loaded;                                                                                    \
    }
    INTRO_SDL_FUNCTIONS(INTRO_SDL_LOOKUP)
#undef INTRO_SDL_LOOKUP
    loaded.ok = true;
    return loaded;
}

const Loaded& Library() {
    static const Loaded loaded = Load();
    return loaded;
}

}  // namespace

bool LoadSdl(std::string& whyNot) {
    if (!Library().ok) whyNot = Library().whyNot;
    return Library().ok;
}

const SdlLibrary& Sdl() {
    // A call before a successful LoadSdl is the program's own mistake.
    if (!Library().ok) std::abort();
    return Library().functions;
}

}  // namespace host

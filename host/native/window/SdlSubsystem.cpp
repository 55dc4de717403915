#include "host/native/window/SdlSubsystem.h"

#include <SDL.h>

namespace host {

namespace {

// SDL's failures reach the user as the host's own one-line notices.
void DropSdlLog(void*, int, SDL_LogPriority, const char*) {}

bool Start(std::uint32_t flags) {
    SDL_LogSetOutputFunction(DropSdlLog, nullptr);
    return SDL_InitSubSystem(flags) == 0;
}

}  // namespace

SdlSubsystem::SdlSubsystem(std::uint32_t flags) : flags_(flags), started_(Start(flags)) {
    if (!started_) whyNot_ = SDL_GetError();
}

SdlSubsystem::~SdlSubsystem() {
    if (started_) SDL_QuitSubSystem(flags_);
}

}  // namespace host

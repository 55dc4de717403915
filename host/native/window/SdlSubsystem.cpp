#include "host/native/window/SdlSubsystem.h"

#include <SDL.h>

namespace host {

SdlSubsystem::SdlSubsystem(std::uint32_t flags) : flags_(flags), started_(SDL_InitSubSystem(flags) == 0) {
    if (!started_) whyNot_ = SDL_GetError();
}

SdlSubsystem::~SdlSubsystem() {
    if (started_) SDL_QuitSubSystem(flags_);
}

}  // namespace host

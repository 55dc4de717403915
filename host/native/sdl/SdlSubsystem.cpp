#include "host/native/sdl/SdlSubsystem.h"

#include "host/native/sdl/SdlLibrary.h"

namespace host {

namespace {

// SDL's failures reach the user as the host's own one-line notices.
void DropSdlLog(void*, int, SDL_LogPriority, const char*) {}

bool Start(std::uint32_t flags, std::string& whyNot) {
    if (!LoadSdl(whyNot)) return false;
    Sdl().LogSetOutputFunction(DropSdlLog, nullptr);
    if (Sdl().InitSubSystem(flags) == 0) return true;
    whyNot = Sdl().GetError();
    return false;
}

}  // namespace

SdlSubsystem::SdlSubsystem(std::uint32_t flags) : flags_(flags), started_(Start(flags, whyNot_)) {}

SdlSubsystem::~SdlSubsystem() {
    if (started_) Sdl().QuitSubSystem(flags_);
}

}  // namespace host

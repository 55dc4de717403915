#pragma once
// What the person at the page asks of the run, left here by the page's calls
// and taken by the run at its next step: a pause, and a seek by a player
// control (a key) or to a target (the timeline).

#include <optional>
#include <variant>

#include "host/common/PlayerControl.h"
#include "host/common/SeekTarget.h"

namespace host::web {

using PageSeek = std::variant<PlayerControl, SeekTarget>;

struct PageControls {
    bool pauseWanted = false;
    std::optional<PageSeek> asked;
};

}  // namespace host::web

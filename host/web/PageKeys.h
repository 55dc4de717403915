#pragma once
// The page's keys, pointer gestures and what each does: one table, read by
// the keyboard handler and shown by the page's help. A key either drives the
// run (a player control, Ctrl+C, Ctrl+Break) or asks the page for one of its
// own actions, named for the page's script.

#include <optional>
#include <span>
#include <string_view>
#include <variant>

#include "host/common/PlayerControl.h"

namespace host::web {

enum class BreakKey { CtrlC, CtrlBreak };
// The page's own actions, by the names its script knows them by (string literals).
using PageAction = std::string_view;
using KeyEffect = std::variant<PlayerControl, BreakKey, PageAction>;

struct PageKey {
    std::span<const std::string_view> keys;  // DOM KeyboardEvent.key values; none for a pointer gesture
    bool ctrl = false;                       // with Ctrl held (and only then)
    std::string_view shown;                  // as the help shows it, e.g. "← / →"
    std::string_view does;                   // what the help says it does
    std::optional<KeyEffect> effect;         // none: a pointer gesture the page handles
};

std::span<const PageKey> PageKeys();

// The key row for a key pressed with or without Ctrl; null when the page leaves the key to the browser.
const PageKey* KeyFor(std::string_view key, bool ctrl);

}  // namespace host::web

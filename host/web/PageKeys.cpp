#include "host/web/PageKeys.h"

#include <algorithm>
#include <array>

namespace host::web {
namespace {

using namespace std::string_view_literals;

constexpr std::array kPause{"p"sv, "P"sv, "k"sv, "K"sv, " "sv};
constexpr std::array kBack{"ArrowLeft"sv};
constexpr std::array kForward{"ArrowRight"sv};
constexpr std::array kStart{"Home"sv};
constexpr std::array kEnd{"End"sv};
constexpr std::array kBackLong{"j"sv, "J"sv};
constexpr std::array kForwardLong{"l"sv, "L"sv};
constexpr std::array kDigits{"0"sv, "1"sv, "2"sv, "3"sv, "4"sv, "5"sv, "6"sv, "7"sv, "8"sv, "9"sv};
constexpr std::array kPrevious{"PageUp"sv};
constexpr std::array kNext{"PageDown"sv};
constexpr std::array kStepForward{"."sv};
constexpr std::array kStepBack{","sv};
constexpr std::array kStepSecondForward{">"sv};
constexpr std::array kStepSecondBack{"<"sv};
constexpr std::array kMute{"m"sv, "M"sv};
constexpr std::array kLouder{"+"sv, "="sv};
constexpr std::array kSofter{"-"sv, "_"sv};
constexpr std::array kFill{"f"sv, "F"sv};
constexpr std::array kFullscreen{"F11"sv};
constexpr std::array kLook{"v"sv, "V"sv};
constexpr std::array kInspector{"i"sv, "I"sv};
constexpr std::array kHelp{"?"sv};
constexpr std::array kEscape{"Escape"sv};
constexpr std::array kCtrlC{"c"sv, "C"sv};
// Ctrl+Pause arrives as Pause, or as Cancel on some keyboards' Break key.
constexpr std::array kCtrlBreak{"Pause"sv, "Cancel"sv};

const std::array kKeys{
    PageKey{kPause, false, "P, K, space", "pause and go on; after the end, play again", PlayerControl::TogglePause},
    PageKey{kBack, false, "\u2190 / \u2192", "seek 5 s back / forward", PlayerControl::SeekBack},
    PageKey{kForward, false, "", "", PlayerControl::SeekForward},
    PageKey{kBackLong, false, "J / L", "seek 10 s back / forward", PlayerControl::SeekBackLong},
    PageKey{kForwardLong, false, "", "", PlayerControl::SeekForwardLong},
    PageKey{kStart, false, "Home / End", "seek to the start / the last frame", PlayerControl::SeekToStart},
    PageKey{kEnd, false, "", "", PlayerControl::SeekToEnd},
    PageKey{kDigits, false, "0 \u2026 9", "seek to 0 % \u2026 90 % of the run", PlayerControl::SeekToTenth0},
    PageKey{kPrevious, false, "PgUp / PgDn", "seek to the previous / next scene", PlayerControl::PreviousScene},
    PageKey{kNext, false, "", "", PlayerControl::NextScene},
    PageKey{kStepBack, false, ", / .", "pause, then a frame back / forward", PlayerControl::StepBack},
    PageKey{kStepForward, false, "", "", PlayerControl::StepForward},
    PageKey{kStepSecondBack, false, "Shift+, / Shift+.", "pause, then a second back / forward",
            PlayerControl::StepSecondBack},
    PageKey{kStepSecondForward, false, "", "", PlayerControl::StepSecondForward},
    PageKey{kMute, false, "M", "mute and unmute", PlayerControl::ToggleMute},
    PageKey{kLouder, false, "+ / \u2212", "volume 3 dB up / down", PlayerControl::VolumeUp},
    PageKey{kSofter, false, "", "", PlayerControl::VolumeDown},
    PageKey{kFill, false, "F", "fill the page, or whole pixels again", PageAction::Fill},
    PageKey{kFullscreen, false, "F11, double-click", "fullscreen", PageAction::Fullscreen},
    PageKey{kLook, false, "V", "the exact picture or the monitor look", PageAction::Look},
    PageKey{kInspector, false, "I", "the inspector: the machine's state at the frame shown",
            PlayerControl::ToggleInspector},
    PageKey{kHelp, false, "?", "these keys", PageAction::Help},
    PageKey{kEscape, false, "Esc", "leave fullscreen, close this help", PageAction::Escape},
    PageKey{kCtrlC, true, "Ctrl+C",
            "end the run at once, exit code 255, as on the PC; while text is selected or a text field has the "
            "focus, copy",
            BreakKey::CtrlC},
    PageKey{kCtrlBreak, true, "Ctrl+Pause", "record a Ctrl-Break: the run goes on, its end becomes ^C and 255",
            BreakKey::CtrlBreak},
    PageKey{{},
            false,
            "click, tap",
            "on the picture: a click pauses, a tap shows or hides the bar, a double tap on the left or right third "
            "seeks 10 s",
            std::nullopt},
};

}  // namespace

std::span<const PageKey> PageKeys() { return kKeys; }

const PageKey* KeyFor(std::string_view key, bool ctrl) {
    for (const PageKey& row : kKeys) {
        if (row.ctrl != ctrl) continue;
        if (std::find(row.keys.begin(), row.keys.end(), key) != row.keys.end()) return &row;
    }
    return nullptr;
}

KeyEffect EffectOf(const PageKey& row, std::string_view key) {
    if (row.effect == KeyEffect{PlayerControl::SeekToTenth0})
        return SeekToTenth(static_cast<int>(std::find(row.keys.begin(), row.keys.end(), key) - row.keys.begin()));
    return *row.effect;
}

}  // namespace host::web

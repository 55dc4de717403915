#pragma once
// What a person can do to a run while watching it, whichever keys or buttons
// a host gives them.

namespace host {

enum class PlayerControl {
    TogglePause,  // the machine stops until the next key; its clock with it
    SeekBack,     // 5 s back
    SeekForward,  // 5 s forward
    SeekToStart,
    PreviousScene,
    NextScene,
    ToggleMute,
    VolumeUp,        // 3 dB louder, up to the card's own level
    VolumeDown,      // 3 dB softer
    SaveScreenshot,  // the picture shown, as a PNG file
};

// Whether the control moves the run to another moment.
constexpr bool Seeks(PlayerControl control) {
    switch (control) {
        case PlayerControl::SeekBack:
        case PlayerControl::SeekForward:
        case PlayerControl::SeekToStart:
        case PlayerControl::PreviousScene:
        case PlayerControl::NextScene: return true;
        default: return false;
    }
}

}  // namespace host

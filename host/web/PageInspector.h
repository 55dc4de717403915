#pragma once
// The page's inspector, the program's side: while it is open, the machine's
// state of every frame on its way to the canvas, kept by frame number beside
// the due frames, so the frame shown (playing, paused or stepped) has its own
// state at hand, with the scene and the program's last graphics call. While
// it is closed, a run is made without a state sink and costs nothing more.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "host/common/DueFrames.h"
#include "host/common/SceneTimeline.h"
#include "machine/MachineState.h"
#include "machine/Sinks.h"

namespace host::web {

class PageStates final : public machine::StateSink, public machine::TraceSink {
public:
    // More than the frames that wait to be shown and the one shown.
    static constexpr std::size_t kKept = 2 * DueFrames::kCapacity;

    struct Kept {
        machine::MachineState state;
        std::optional<std::size_t> scene;     // the scene in progress, none in the start-up
        std::optional<std::string> lastCall;  // none before the program's first graphics call
    };

    explicit PageStates(const SceneTimeline& scenes) : scenes_(scenes) {}

    void stateAt(const machine::MachineState& state) override;
    void graphicsCalled(machine::MachineTime t, std::string_view call) override;
    // A new run begins: the program has made no call yet; the states kept stay
    // (a run is deterministic, so a frame's state is the same in every run).
    void restart() { lastCall_.reset(); }

    // The state of frame `number` while it is kept.
    const Kept* find(std::uint64_t number) const;

private:
    const SceneTimeline& scenes_;
    std::optional<std::string> lastCall_;
    std::array<std::optional<Kept>, kKept> kept_;
};

// The inspector's states for a run being made: none while it is closed.
PageStates* StatesForRun();

}  // namespace host::web

#pragma once
// One run of the program on a fresh machine, wired in one place for every
// host: each adds only what it has to the lists of frame, sound, trace and
// state sinks (an empty list is no output of that kind), the program's text
// and the clock's listener. A run a person watches goes through the player:
// it is replayed unseen up to its target, then shown through the gate before
// the host's picture and sound.

#include <optional>

#include "host/common/OutputGate.h"
#include "host/common/Player.h"
#include "host/common/SceneTimeline.h"
#include "host/common/SeekReplay.h"
#include "host/common/SeekTarget.h"
#include "host/common/SinkFanOut.h"
#include "machine/DosFileSystem.h"
#include "machine/Keyboard.h"
#include "machine/Machine.h"
#include "machine/Sinks.h"

namespace host {

class ProgramRun {
public:
    FrameFanOut frames;
    AudioFanOut audio;
    // The listener's sound (the sound device): the card's, but for the voices
    // the player leaves out of it; the files take `audio`.
    AudioFanOut heard;
    TraceFanOut trace;
    StateFanOut states;
    machine::ConsoleSink* console = nullptr;
    machine::ClockListener* clockListener = nullptr;
    bool traceCalls = false;  // the trace's sinks need the port and graphics calls told
    bool tracePorts = true;   // with traceCalls, the port accesses too
    machine::PixelOrder framePixels = machine::PixelOrder::Xrgb;

    ProgramRun() = default;
    // The player hears that the run is left.
    ~ProgramRun();
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    // A run watched through `player`: `scenes` and the replay follow the
    // trace, and the replay holds a gate shut before the host's `picture`
    // and `sound` (null: none) and its `programText` until the run is shown.
    void watchWith(Player& player, machine::FrameSink& picture, machine::AudioSink* sound, SceneTimeline& scenes,
                   machine::ConsoleSink& programText);
    // The inspector's states of every frame, from both lists. Ungated: a
    // replay's clock may pass its target frame's state moment before it
    // reaches the target, and that frame is the one shown.
    template <class States>
    void inspectWith(States& inspector) {
        states.add(inspector);
        trace.add(inspector);
    }
    // The machine, wired to what was added; `keyboard` is the host's.
    machine::Machine& build(const machine::MachineConfig& config, machine::DosFileSystem& drive,
                            machine::Keyboard& keyboard);
    // Runs the program to its end on the machine built, a watched run
    // replayed up to `target` first; its exit code. A seek leaves by SeekRequested.
    int run(const std::optional<SeekTarget>& target = std::nullopt);

private:
    std::optional<OutputGate> devices_;
    std::optional<SeekReplay> replay_;
    Player* player_ = nullptr;
    std::optional<machine::Machine> machine_;
};

// Runs the whole program unseen and unpaced with `scenes` following it, so
// the scenes' moments and the run's end are known before a run shown reaches
// them; returns its length in machine time.
machine::MachineTime LearnTheRun(const machine::MachineConfig& config, machine::DosFileSystem& drive,
                                 SceneTimeline& scenes);

}  // namespace host

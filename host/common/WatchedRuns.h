#pragma once
// The runs of the program a person watches through the player, whichever
// host shows them: the first, and the replay each seek makes, every one on a
// fresh machine wired by ProgramRun. It keeps what lasts from run to run
// (the player, the scenes learnt) and the machine of the run in progress. A
// host derives from it as the player's host: it wires each run to what it
// shows and keeps, and plays each run's end out.

#include <functional>
#include <optional>

#include "host/common/Player.h"
#include "host/common/ProgramRun.h"
#include "host/common/SceneTimeline.h"
#include "host/common/SeekReplay.h"
#include "host/common/SeekTarget.h"
#include "machine/DosFileSystem.h"
#include "machine/Machine.h"
#include "machine/Sinks.h"

namespace host {

class WatchedRuns : protected PlayerHost {
public:
    WatchedRuns(const WatchedRuns&) = delete;
    WatchedRuns& operator=(const WatchedRuns&) = delete;

    Player& player() { return player_; }
    const Player& player() const { return player_; }
    const SceneTimeline& scenes() const { return scenes_; }
    // The machine of the run in progress (a replay for a seek too), or null.
    machine::Machine* machine() const { return machine_; }

protected:
    WatchedRuns() = default;
    ~WatchedRuns() = default;

    // Runs the program from `start`, then again from the target of each
    // seek, until a run ends; `left` hears of each run a seek leaves.
    // Returns the last run's exit code.
    int play(const std::optional<SeekTarget>& start, const std::function<void(const SeekRequested&)>& left = {});
    // The whole run unseen on `drive`, for its scenes' moments; returns its end.
    machine::MachineTime learn(const machine::MachineConfig& config, machine::DosFileSystem& drive) {
        return LearnTheRun(config, drive, scenes_);
    }

    // A run starts: the host adds what it keeps to `run`, calls watch() with
    // what it shows, and builds the machine.
    virtual machine::Machine& startRun(ProgramRun& run) = 0;
    // The run ended (it was not left for a seek) with `exitCode`: the host plays its end out.
    virtual void endRun(machine::Machine& machine, int exitCode) = 0;
    // The run is watched through the player on the host's `picture`, `sound`
    // (null: none) and `programText`.
    void watch(ProgramRun& run, machine::FrameSink& picture, machine::AudioSink* sound,
               machine::ConsoleSink& programText) {
        run.watchWith(player_, picture, sound, scenes_, programText);
    }

private:
    int runFrom(const std::optional<SeekTarget>& target);

    SceneTimeline scenes_;  // learnt by the first run, kept by replays
    Player player_{*this, scenes_};
    machine::Machine* machine_ = nullptr;
};

}  // namespace host

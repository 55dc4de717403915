#pragma once
// The player a person watches a run with, whichever host shows it: pause and
// hold, frame steps, seeks, the volume and mute, the voices heard, the title,
// and a run again after the end. The host gives it a clock and a way to wait
// (its pacing), a way to show a frame and to stop and start the sound; the
// player decides when. A seek asked for goes from where the seek before it
// goes, so seeks in quick succession add up, and one asked while a replay
// runs retargets the replay (or starts it again when the replay has passed
// it). A step, and any seek while paused, lands paused on its frame.

#include <cstdint>
#include <optional>
#include <string>

#include "host/common/HeardVoices.h"
#include "host/common/PlayerControl.h"
#include "host/common/SceneTimeline.h"
#include "host/common/SeekReplay.h"
#include "host/common/SeekTarget.h"
#include "host/common/Volume.h"
#include "machine/Machine.h"
#include "machine/MachineTime.h"
#include "machine/Sinks.h"

namespace host {

// What a host does for the player.
class PlayerHost {
public:
    // The machine time of what is seen and heard now.
    virtual machine::MachineTime shownMoment() const = 0;
    // Where a pause asked for now stops: the moment of the picture seen.
    virtual machine::MachineTime pauseMoment() const { return shownMoment(); }
    // From frame `first` on, the run is seen, heard and paced.
    virtual void showFrom(std::uint64_t first) = 0;
    // The machine has reached `now`: waits as the pace needs, showing the
    // frames and playing the sound as they fall due.
    virtual void keepPace(machine::MachineTime now) = 0;
    // Once a frame of machine time while a replay runs unseen: a chance to
    // take what the person asks.
    virtual void replaying() {}
    // The run stops at `moment`, its frames and sound caught up to it: its
    // frame is shown and the sound stops.
    virtual void hold(machine::MachineTime moment) = 0;
    // While held: waits a little for the person (a key, a call), then returns.
    virtual void waitWhileHeld() = 0;
    // The hold at `heldAt` ends with the machine at `now`: the clock and the sound go on.
    virtual void resume(machine::MachineTime heldAt, machine::MachineTime now) = 0;
    // The listener's gain and the title; a host that reads them from the player when it shows them leaves these be.
    virtual void gainChanged(double /*gain*/) {}
    virtual void titleChanged(const std::string& /*title*/) {}

protected:
    ~PlayerHost() = default;
};

class Player final : public ReplayWatcher, public machine::TraceSink {
public:
    // What a control asked after the end needs of the host.
    enum class Reply { Nothing, RunAgain };

    // `scenes` follows the runs (on the trace before the player).
    Player(PlayerHost& host, const SceneTimeline& scenes);

    // A run of the program starts on `machine`, `replay` between them (on
    // its trace and clock); the player acts on it until left().
    void attach(machine::Machine& machine, SeekReplay& replay);
    // The run ended, or was left for a seek.
    void left();
    // The last run ended: controls now start the next (see ask).
    void ended();
    // Where the next run starts, once: a seek's target after the end, else from the start.
    std::optional<SeekTarget> takeNextStart();
    // The run's length, once learnt: the end and its tenths can be sought.
    void setRunLength(machine::MachineTime length) { runLength_ = length; }

    // A control from the person, at any moment: taken at the run's next step.
    // After the end a seek, a step or a pause start the next run there
    // (Reply::RunAgain). The inspector and the screenshot are the host's own.
    Reply ask(PlayerControl control);
    // A seek to `target` (the timeline), as ask.
    Reply seekTo(const SeekTarget& target);
    void setPaused(bool paused);
    // Whether the player has something for the run's next step: a seek, or a pause to make.
    bool asking() const { return seekAsked_ || (pauseWanted_ && !pausedAt_); }

    Volume& volume() { return volume_; }
    const Volume& volume() const { return volume_; }
    // The host changed the volume itself (a slider).
    void volumeSet();
    // The voices the listener hears, a person's choice that every run takes.
    HeardVoices& heardVoices() { return heard_; }
    const HeardVoices& heardVoices() const { return heard_; }
    // The host changed them: the run in progress mixes them from its next sample.
    void heardVoicesSet();
    // Whether a pause is asked for (the run may still be on its way to the frame).
    bool paused() const { return pauseWanted_ && !ended_; }
    // Whether the run holds its frame now.
    bool holding() const { return pausedAt_.has_value(); }
    // The moment shown, once a run is shown; between runs, what the last one showed.
    machine::MachineTime shownMoment() const;
    // "plomf - <scene> - paused at 12.345 s - muted - voice 1 alone", or "plomf - ended".
    std::string title() const;

    void showFrom(std::uint64_t first) override;
    void playing(machine::MachineTime now) override;
    void replaying(machine::MachineTime now) override;
    void graphicsCalled(machine::MachineTime t, std::string_view call) override;

    // Where the next seek goes from: the seek before, the replay's target, or the frame shown.
    SeekTarget seekBase() const;

private:
    void seek(const SeekTarget& target);
    // Leaves the run for the seek asked, or sends the replay there.
    void takeSeek(machine::MachineTime now);
    void holdUntilResumed(machine::MachineTime now);
    void announce();

    PlayerHost& host_;
    const SceneTimeline& scenes_;
    Volume volume_;
    HeardVoices heard_;
    machine::Machine* machine_ = nullptr;  // the run in progress
    SeekReplay* replay_ = nullptr;
    std::optional<SeekTarget> headed_;  // where the seeks asked so far go
    bool seekAsked_ = false;            // headed_ waits for the run's next step
    bool pauseWanted_ = false;
    std::optional<machine::MachineTime> pauseAt_;   // the moment a pause asked for stops at
    std::optional<machine::MachineTime> pausedAt_;  // the moment held, while paused
    std::optional<machine::MachineTime> runLength_;
    machine::MachineTime lastShown_ = 0;  // what the run left showed last
    bool ended_ = false;
    std::optional<std::size_t> sceneShown_;
};

}  // namespace host

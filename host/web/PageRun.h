#pragma once
// The page's one run of the intro and everything it keeps between the runs a
// seek or a replay makes: the parameters, the seed, the drive, the keyboard,
// the scenes learnt, the frames on their way to the canvas and the player.
// It is the player's host: the page's clock paces the run, and the page
// takes the frames and the sound from here.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/common/DueFrames.h"
#include "host/common/Player.h"
#include "host/common/ProgramRun.h"
#include "host/common/SceneTimeline.h"
#include "host/web/PageAudio.h"
#include "host/web/PageKeys.h"
#include "host/web/PagePacer.h"
#include "host/web/PageParameters.h"
#include "machine/Keyboard.h"
#include "machine/Machine.h"
#include "machine/RamDisk.h"

namespace host::web {

class PageRun final : private PlayerHost {
public:
    // ---- before the first run
    // Reads the page's URL query; the message for the first bad parameter, if any.
    std::optional<std::string> readParameters(std::string_view query);
    const PageParameters& parameters() const { return parameters_; }
    // The run's seed: the local time of day `now`, unless the parameters gave one.
    void prepare(machine::TimeOfDay now);
    // Puts a file onto the machine's drive, under its DOS name.
    void putFile(const char* dosName, std::vector<std::uint8_t> bytes) { drive_.put(dosName, std::move(bytes)); }
    // The whole run unseen, for its scenes' moments; returns its end.
    machine::MachineTime learn() { return LearnTheRun(config_, drive_, scenes_); }

    // ---- the runs
    // Runs the intro, replaying for each seek, and returns its exit code:
    // from start-at the first time, then from the start, or from where a seek
    // after the end asked. Paced with sound at `outputRateHz`, or unpaced to
    // run-to and held there.
    int run(double outputRateHz);
    Player& player() { return player_; }
    const Player& player() const { return player_; }
    const SceneTimeline& scenes() const { return scenes_; }
    // Whether a run is in progress (a replay for a seek too).
    bool running() const { return machine_ && !ended_; }
    // The machine of the run in progress, or null.
    machine::Machine* machine() const { return machine_; }
    // A break key on the run in progress; none between the runs.
    void pressBreak(BreakKey key);
    // The machine time of what the page shows: the end, once the run ended.
    machine::MachineTime momentOnPage() const { return ended_ ? endTime_ : player_.shownMoment(); }
    // The newest frame due on the canvas (640x480 RGBA), or null. The sound
    // reaches the ear `outputLatency` after the page's clock, and so does
    // the picture; a paused run holds its frame.
    const std::uint8_t* takeFrame(machine::MachineTime outputLatency);
    // The number of the frame on the canvas; none before the first.
    std::optional<std::uint64_t> shownFrame() const { return frames_.shownNumber(); }
    // The query of a link that opens the page on the frame shown (PageLinkQuery).
    std::string linkQuery(const PageView& view) const;

private:
    int runFrom(double outputRateHz, const std::optional<SeekTarget>& target);
    std::optional<SeekTarget> firstTarget();

    machine::MachineTime shownMoment() const override { return pacer_->shownMachineTime(); }
    machine::MachineTime pauseMoment() const override;
    void showFrom(std::uint64_t first) override;
    void keepPace(machine::MachineTime now) override { pacer_->clockAdvanced(now); }
    void replaying() override { pacer_->keepPageResponsive(); }
    void hold(machine::MachineTime) override;
    void waitWhileHeld() override;
    void resume(machine::MachineTime, machine::MachineTime now) override { pacer_->startClockAt(now); }

    PageParameters parameters_;
    machine::TimeOfDay seed_;  // the local time at the page's start, unless time-of-day was given
    machine::MachineConfig config_;
    machine::RamDisk drive_;
    machine::Keyboard keyboard_;
    DueFrames frames_;
    SceneTimeline scenes_;  // learnt by the first run, kept by replays
    Player player_{*this, scenes_};
    bool replayed_ = false;  // a run has been made: start-at counts only for the first
    bool ended_ = false;
    machine::MachineTime endTime_ = 0;
    // The last run's sound and pacer, kept after it, so the player, told it
    // is left as the run goes, reads what was shown from the pacer.
    std::optional<PageAudio> audio_;
    std::optional<PagePacer> pacer_;
    machine::Machine* machine_ = nullptr;  // the run in progress
};

PageRun& ThePageRun();

}  // namespace host::web

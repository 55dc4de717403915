#pragma once
// The page's runs of the intro (the runs a person watches, WatchedRuns) and
// what the page keeps between the runs a seek or a replay makes: what they
// are made of (PageSetup), the keyboard and the frames on their way to the
// canvas. It is the player's host: the page's clock paces the run, and the
// page takes the frames and the sound from here.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "host/common/DueFrames.h"
#include "host/common/WatchedRuns.h"
#include "host/web/PageAudio.h"
#include "host/web/PageKeys.h"
#include "host/web/PagePacer.h"
#include "host/web/PageSetup.h"
#include "machine/Keyboard.h"
#include "machine/Machine.h"

namespace host::web {

class PageRun final : public WatchedRuns {
public:
    // ---- before the first run
    PageSetup& setup() { return setup_; }
    const PageSetup& setup() const { return setup_; }
    // Reads the page's URL query (PageSetup), the player muted if it says
    // so; the message for the first bad parameter, if any.
    std::optional<std::string> readParameters(std::string_view query);
    // The whole run unseen, for its scenes' moments; returns its end.
    machine::MachineTime learn() { return WatchedRuns::learn(setup_.config(), setup_.drive()); }

    // ---- the runs
    // Runs the intro, replaying for each seek, and returns its exit code:
    // from start-at the first time, then from the start, or from where a seek
    // after the end asked. Paced with sound at `outputRateHz`, or unpaced to
    // run-to and held there.
    int run(double outputRateHz);
    // Whether a run is in progress (a replay for a seek too).
    bool running() const { return machine() != nullptr; }
    // A break key on the run in progress; none between the runs.
    void pressBreak(BreakKey key);
    // The machine time of what the page shows: the end, once the run ended.
    machine::MachineTime momentOnPage() const { return ended_ ? endTime_ : player().shownMoment(); }
    // The newest frame due on the canvas (640x480 RGBA), or null. The sound
    // reaches the ear `outputLatency` after the page's clock, and so does
    // the picture; a paused run holds its frame.
    const std::uint8_t* takeFrame(machine::MachineTime outputLatency);
    // The number of the frame on the canvas; none before the first.
    std::optional<std::uint64_t> shownFrame() const { return frames_.shownNumber(); }
    // The query of a link that opens the page on the frame shown (PageLinkQuery).
    std::string linkQuery(const PageView& view) const;

private:
    machine::Machine& startRun(ProgramRun& run) override;
    void endRun(machine::Machine& machine, int exitCode) override;
    std::optional<SeekTarget> firstTarget();

    machine::MachineTime shownMoment() const override { return pacer_->shownMachineTime(); }
    machine::MachineTime pauseMoment() const override;
    void showFrom(std::uint64_t first) override;
    void keepPace(machine::MachineTime now) override { pacer_->clockAdvanced(now); }
    void replaying() override { pacer_->keepPageResponsive(); }
    void hold(machine::MachineTime) override;
    void waitWhileHeld() override;
    void resume(machine::MachineTime, machine::MachineTime now) override { pacer_->startClockAt(now); }

    PageSetup setup_;
    machine::Keyboard keyboard_;
    DueFrames frames_;
    double outputRateHz_ = 0;
    bool replayed_ = false;  // a run has been made: start-at counts only for the first
    bool ended_ = false;
    machine::MachineTime endTime_ = 0;
    // The last run's sound and pacer, kept after it, so the player, told it
    // is left as the run goes, reads what was shown from the pacer.
    std::optional<PageAudio> audio_;
    std::optional<PagePacer> pacer_;
};

PageRun& ThePageRun();

}  // namespace host::web

#pragma once
// Keeps the machine in step with the page. Paced, machine time follows the
// page's clock (the audio output's once sound plays, so picture and sound
// cannot drift): the machine runs up to kLead ahead of what is heard, then
// hands control back to the browser until the clock has caught up. A pause
// stops on the frame shown, once the beam has read it whole, and holds it
// until the page goes on or seeks. Unpaced, the machine runs as fast as it
// computes to a moment and holds there, handing control back now and then so
// the page stays responsive. The browser's main thread never blocks: every
// wait returns to its event loop.

#include <cstdint>
#include <optional>

#include "host/common/DueFrames.h"
#include "host/common/Pace.h"
#include "host/common/SeekTarget.h"
#include "host/web/PageAudio.h"
#include "host/web/PageCalls.h"
#include "host/web/PageControls.h"
#include "machine/Machine.h"
#include "machine/MachineTime.h"
#include "machine/Sinks.h"

namespace host::web {

class PagePacer final : public machine::ClockListener {
public:
    // How far the machine runs ahead of what is heard: the sound's latency,
    // before the output's own.
    static constexpr machine::MachineTime kLead = 50 * machine::kMillisecond;
    // Unpaced to a moment, the frames of this much machine time before it are shown.
    static constexpr machine::MachineTime kWholeFramesBefore = 100 * machine::kMillisecond;

    // Paced when `runTo` is empty, with `audio` (may be null) fed as it goes;
    // otherwise unpaced to `runTo`, then held: at the moment (the first
    // frame when it comes before), or at a scene's first frame.
    PagePacer(PageAudio* audio, std::optional<SeekTarget> runTo, const PageControls& controls, const DueFrames& frames)
        : audio_(audio), runTo_(runTo), controls_(controls), frames_(frames) {}

    // The run is shown from frame `first` on.
    void attach(machine::Machine& machine, std::uint64_t first);
    bool attached() const { return machine_ != nullptr; }
    void clockAdvanced(machine::MachineTime now) override {
        if (now >= nextAction_) keepPace(now);
    }
    // For a stretch computed unpaced: hands control back to the browser when
    // the last time is a while ago.
    void keepPageResponsive();
    // After the run: paced, until the page's clock reaches its end.
    void playOut();
    // The machine time of what the page shows now: the page's clock paced,
    // the frame held while paused; unpaced, the present moment, then the
    // moment held (its frame, though the machine's last step went past it).
    machine::MachineTime shownMachineTime() const;
    bool paused() const { return pausedAt_.has_value(); }

private:
    void keepPace(machine::MachineTime now);
    void pace(machine::MachineTime now);
    void holdPaused(machine::MachineTime now);
    void runUnpaced(machine::MachineTime now);
    // Waits until the page's clock reaches `moment` in machine time, or the page asks for something.
    void waitUntil(machine::MachineTime moment);
    bool pageAsks() const;
    void startClockAt(machine::MachineTime now);
    machine::MachineTime clockMachineTime() const;

    PageAudio* audio_;
    std::optional<SeekTarget> runTo_;
    const PageControls& controls_;
    const DueFrames& frames_;
    machine::Machine* machine_ = nullptr;
    machine::MachineTime nextAction_ = ~machine::MachineTime{0};  // nothing to do until attached
    machine::MachineTime firstFrame_ = 0;                         // the moment of the first frame shown
    std::optional<machine::MachineTime> holdAt_;                  // unpaced: where the run holds
    bool held_ = false;
    std::optional<machine::MachineTime> pauseAt_;   // the frame a pause stops on
    std::optional<machine::MachineTime> pausedAt_;  // the frame held while paused
    Pace clock_{kLead, kLead / 2};                  // half the lead of sound in hand when the machine goes on
    double lastYield_ = BrowserSeconds();
};

}  // namespace host::web

#pragma once
// Keeps the machine in step with the page. Paced, machine time follows the
// page's clock (the audio output's once sound plays, so picture and sound
// cannot drift): the machine runs up to kLead ahead of what is heard, then
// hands control back to the browser until the clock has caught up. Unpaced,
// it runs as fast as it computes to a moment and holds there, handing
// control back now and then so the page stays responsive. The browser's
// main thread never blocks: every wait returns to its event loop.

#include <optional>

#include "host/web/PageAudio.h"
#include "host/web/PageCalls.h"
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
    // After a longer stall (a hidden tab) the clock's present becomes the new start.
    static constexpr machine::MachineTime kLongestLag = 250 * machine::kMillisecond;

    // Paced when `runTo` is empty, with `audio` (may be null) fed as it goes;
    // otherwise unpaced to `runTo`, then held.
    PagePacer(PageAudio* audio, std::optional<machine::MachineTime> runTo) : audio_(audio), runTo_(runTo) {}

    void attach(machine::Machine& machine);
    void clockAdvanced(machine::MachineTime now) override {
        if (now >= nextAction_) act(now);
    }
    // For a stretch computed unpaced: hands control back to the browser when
    // the last time is a while ago.
    void keepPageResponsive();
    // After the run: paced, until the page's clock reaches its end.
    void playOut();
    // The machine time of what the page shows now: the page's clock paced,
    // the present moment unpaced.
    machine::MachineTime shownMachineTime() const;

private:
    void act(machine::MachineTime now);
    void pace(machine::MachineTime now);
    void runUnpaced(machine::MachineTime now);
    // Waits until the page's clock reaches `moment` in machine time (or a Ctrl+C).
    void waitUntil(machine::MachineTime moment);
    void startClockAt(machine::MachineTime now);
    machine::MachineTime clockMachineTime() const;

    PageAudio* audio_;
    std::optional<machine::MachineTime> runTo_;
    machine::Machine* machine_ = nullptr;
    machine::MachineTime nextAction_ = ~machine::MachineTime{0};  // nothing to do until attached
    machine::MachineTime machineOrigin_ = 0;                       // the machine time at clockOrigin_
    double clockOrigin_ = 0;
    double lastYield_ = BrowserSeconds();
};

}  // namespace host::web

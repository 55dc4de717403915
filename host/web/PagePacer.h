#pragma once
// Keeps the machine in step with the page. Paced, machine time follows the
// page's clock (the audio output's once sound plays, so picture and sound
// cannot drift): the machine runs up to kLead ahead of what is heard, then
// hands control back to the browser until the clock has caught up, or until
// the player has something to do. Unpaced, the machine runs as fast as it
// computes to a moment and holds there, handing control back now and then so
// the page stays responsive. The browser's main thread never blocks: every
// wait returns to its event loop.

#include <cstdint>
#include <optional>

#include "host/common/ClockPacer.h"
#include "host/common/Player.h"
#include "host/common/SeekTarget.h"
#include "host/web/PageAudio.h"
#include "host/web/PageCalls.h"
#include "machine/Keyboard.h"
#include "machine/Machine.h"
#include "machine/MachineTime.h"

namespace host::web {

class PagePacer final : private HostClock {
public:
    // How far the machine runs ahead of what is heard: the sound's latency,
    // before the output's own.
    static constexpr machine::MachineTime kLead = 50 * machine::kMillisecond;
    // Unpaced to a moment, the frames of this much machine time before it are shown.
    static constexpr machine::MachineTime kWholeFramesBefore = 100 * machine::kMillisecond;

    // Paced when `runTo` is empty, with `audio` (may be null) fed as it goes;
    // otherwise unpaced to `runTo`, then held: at the moment (the first
    // frame when it comes before), or at a scene's first frame. A wait ends
    // early when `player` asks for something or Ctrl-C is pressed.
    PagePacer(PageAudio* audio, std::optional<SeekTarget> runTo, const Player& player,
              const machine::Keyboard& keyboard);

    // The run is shown from frame `first` on.
    void attach(machine::Machine& machine, std::uint64_t first);
    bool attached() const { return clock_.attached(); }
    // The moment of the first frame shown.
    machine::MachineTime firstFrame() const { return firstFrame_; }
    void clockAdvanced(machine::MachineTime now);
    // From now on the page's clock stands for machine time `now`.
    void startClockAt(machine::MachineTime now) { clock_.startAt(now); }
    // For a stretch computed unpaced: hands control back to the browser when
    // the last time is a while ago.
    void keepPageResponsive();
    // After the run: paced, until the page's clock reaches its end.
    void playOut();
    // The machine time of what the page shows now: the page's clock paced;
    // unpaced, the present moment, then the moment held (its frame, though
    // the machine's last step went past it).
    machine::MachineTime shownMachineTime() const;

private:
    // The page's clock; a wait hands the sound so far to the page, then control to the browser.
    HostClockNs reading() const override;
    void wait(machine::MachineTime atMost) override;
    bool interrupted() const override { return player_.asking() || keyboard_.ctrlCPressed(); }
    void runUnpaced(machine::MachineTime now);

    PageAudio* audio_;
    std::optional<SeekTarget> runTo_;
    const Player& player_;
    const machine::Keyboard& keyboard_;
    machine::MachineTime firstFrame_ = 0;
    std::optional<machine::MachineTime> holdAt_;  // unpaced: where the run holds
    bool held_ = false;
    ClockPacer clock_;  // half the lead of sound in hand when the machine goes on
    double lastYield_ = BrowserSeconds();
};

}  // namespace host::web

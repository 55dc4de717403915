#include "host/web/PagePacer.h"

#include <algorithm>

#include "machine/VgaDisplay.h"

namespace host::web {
namespace {

using machine::VgaDisplay;

// Paced, the pacer looks at the clock once per millisecond of machine time;
// unpaced, once a frame, the headless host's pace of catching up.
constexpr machine::MachineTime kPacedInterval = machine::kMillisecond;
const machine::MachineTime kUnpacedInterval = VgaDisplay::FrameMoment(1);
// Unpaced, the page gets control back at least this often, in seconds.
constexpr double kLongestUnpacedStretch = 0.1;
constexpr double kHeldPoll = 10;  // milliseconds
// From a frame's start until the beam has read its last visible line.
const machine::MachineTime kVisibleLines = VgaDisplay::LineMoment(VgaDisplay::kHeight);

}  // namespace

PagePacer::PagePacer(PageAudio* audio, std::optional<SeekTarget> runTo, const Player& player,
                     const machine::Keyboard& keyboard)
    : audio_(audio),
      runTo_(runTo),
      player_(player),
      keyboard_(keyboard),
      clock_(*this, kLead, kLead / 2, runTo ? kUnpacedInterval : kPacedInterval) {}

void PagePacer::attach(machine::Machine& machine, std::uint64_t first) {
    firstFrame_ = VgaDisplay::FrameMoment(first);
    if (runTo_) {
        if (const auto* moment = std::get_if<machine::MachineTime>(&*runTo_))
            holdAt_ = std::max(*moment, kVisibleLines);
        else
            holdAt_ = firstFrame_ + kVisibleLines;
    }
    clock_.attach(machine, machine.now());
}

HostClockNs PagePacer::reading() const { return static_cast<HostClockNs>(PageClockSeconds() * machine::kSecond); }

void PagePacer::wait(machine::MachineTime atMost) {
    if (audio_) audio_->flush();
    YieldToPage(static_cast<double>(atMost) / machine::kMillisecond);
}

machine::MachineTime PagePacer::shownMachineTime() const {
    // Unpaced, every frame as it comes, until the run holds the one at its moment.
    if (runTo_) return held_ ? *holdAt_ : ~machine::MachineTime{0};
    if (!clock_.attached()) return ~machine::MachineTime{0};
    return clock_.shownMoment();
}

void PagePacer::clockAdvanced(machine::MachineTime now) {
    if (!clock_.act(now)) return;
    if (runTo_) return runUnpaced(now);
    clock_.keepUp(now);
}

void PagePacer::runUnpaced(machine::MachineTime now) {
    clock_.actNextAt(std::min(now + kUnpacedInterval, *holdAt_));
    if (now >= *holdAt_) {
        // Held: the picture stays at this moment until the run is ended.
        clock_.actNextAt(std::nullopt);
        held_ = true;
        TellPageHeld();
        while (!keyboard_.ctrlCPressed()) YieldToPage(kHeldPoll);
        return;
    }
    keepPageResponsive();
}

void PagePacer::keepPageResponsive() {
    if (BrowserSeconds() - lastYield_ <= kLongestUnpacedStretch) return;
    YieldToPage(0);
    lastYield_ = BrowserSeconds();
}

void PagePacer::playOut() {
    if (!runTo_ && clock_.attached()) clock_.playOut();
}

}  // namespace host::web

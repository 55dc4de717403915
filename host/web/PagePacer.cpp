#include "host/web/PagePacer.h"

#include <algorithm>

#include "host/web/PageCalls.h"
#include "machine/VgaDisplay.h"
#include "platform/BreakState.h"

namespace host::web {
namespace {

// Paced, the pacer looks at the clock once per millisecond of machine time;
// unpaced, once a frame, the headless host's pace of catching up.
constexpr machine::MachineTime kPacedInterval = machine::kMillisecond;
const machine::MachineTime kUnpacedInterval = machine::VgaDisplay::FrameMoment(1);
// Unpaced, the page gets control back at least this often, in seconds.
constexpr double kLongestUnpacedStretch = 0.1;
constexpr double kPausePoll = 50;  // milliseconds

bool CtrlCPressed() { return platform::Keyboard().ctrlCPressed(); }

}  // namespace

void PagePacer::attach(machine::Machine& machine) {
    machine_ = &machine;
    startClockAt(machine.now());
    nextAction_ = machine.now();
}

void PagePacer::startClockAt(machine::MachineTime now) {
    machineOrigin_ = now;
    clockOrigin_ = PageClockSeconds();
}

machine::MachineTime PagePacer::clockMachineTime() const {
    const double elapsed = std::max(0.0, PageClockSeconds() - clockOrigin_);
    return machineOrigin_ + static_cast<machine::MachineTime>(elapsed * machine::kSecond);
}

machine::MachineTime PagePacer::shownMachineTime() const {
    if (runTo_ || !machine_) return ~machine::MachineTime{0};
    return clockMachineTime();
}

void PagePacer::act(machine::MachineTime now) {
    // Frames and sound up to now, even while nothing else touches the devices.
    machine_->catchUp();
    if (runTo_) runUnpaced(now);
    else pace(now);
}

void PagePacer::pace(machine::MachineTime now) {
    nextAction_ = now + kPacedInterval;
    if (PagePaused()) {
        if (audio_) audio_->flush();
        while (PagePaused() && !CtrlCPressed()) YieldToPage(kPausePoll);
        startClockAt(now);
        return;
    }
    const machine::MachineTime heard = clockMachineTime();
    if (now > heard + kLead) {
        // Half the lead of sound in hand when the machine goes on.
        if (audio_) audio_->flush();
        waitUntil(now - kLead / 2);
    } else if (heard > now + kLongestLag) {
        startClockAt(now);
    }
}

void PagePacer::waitUntil(machine::MachineTime moment) {
    for (machine::MachineTime clock = clockMachineTime(); clock < moment && !CtrlCPressed();
         clock = clockMachineTime()) {
        YieldToPage(static_cast<double>(moment - clock) / machine::kMillisecond);
    }
}

void PagePacer::runUnpaced(machine::MachineTime now) {
    nextAction_ = std::min(now + kUnpacedInterval, *runTo_);
    if (now >= *runTo_) {
        // Held: the picture stays at this moment until the run is ended.
        nextAction_ = ~machine::MachineTime{0};
        TellPageHeld();
        while (!CtrlCPressed()) YieldToPage(kPausePoll);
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
    if (runTo_) return;
    if (audio_) audio_->flush();
    waitUntil(machine_->now());
}

}  // namespace host::web

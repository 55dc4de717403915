#include "host/web/PageReplay.h"

#include "machine/VgaDisplay.h"
#include "platform/BreakState.h"

namespace host::web {
namespace {

// While replaying, the page gets control back now and then, looked at once a frame.
const machine::MachineTime kLookInterval = machine::VgaDisplay::FrameMoment(1);

}  // namespace

void PageReplay::attach(machine::Machine& machine) {
    machine_ = &machine;
    asked_.reset();
    if (target_)
        machine.display().setPicturesWanted(false);
    else
        showFrom(0);
}

void PageReplay::showFrom(std::uint64_t first) {
    target_.reset();
    machine_->display().setPicturesWanted(true);
    devices_.openAtFrame(first);
    if (audio_) audio_->startAt(machine::VgaDisplay::FrameMoment(first));
    pacer_.attach(*machine_, first);
}

void PageReplay::clockAdvanced(machine::MachineTime now) {
    if (target_) {
        if (Reached(*target_, now, scenes_)) {
            showFrom(FirstFrameFrom(now));
        } else if (now >= nextLook_) {
            nextLook_ = now + kLookInterval;
            pacer_.keepPageResponsive();
        }
        return;
    }
    pacer_.clockAdvanced(now);
    if (!asked_) return;
    const machine::MachineTime shown = ShownFrameMoment(pacer_.shownMachineTime());
    const std::optional<SeekTarget> target = std::holds_alternative<SeekTarget>(*asked_)
                                                 ? std::get<SeekTarget>(*asked_)
                                                 : TargetOf(std::get<PlayerControl>(*asked_), shown, scenes_);
    asked_.reset();
    if (target) throw SeekRequested{*target};
}

void PageReplay::graphicsCalled(machine::MachineTime t, std::string_view) {
    // The scene timeline has seen the call already.
    if (target_ && Reached(*target_, t, scenes_)) showFrom(FirstFrameFrom(t));
}

void PageReplay::exited(machine::MachineTime t, int) {
    if (!target_ || platform::Keyboard().ctrlCPressed()) return;
    // The run ended before the target: it is replayed again up to its last
    // frames, so its last picture is shown.
    if (const std::optional<SeekTarget> again = TargetAfterEarlyEnd(*target_, t)) throw SeekRequested{*again};
}

}  // namespace host::web

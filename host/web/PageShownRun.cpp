/*
 * Starts sound and pacing at the frame where a replay ends; from then on each clock advance is
 * paced first, and a seek the page left is thrown as SeekRequested to leave the run.
 */
#include "host/web/PageShownRun.h"

#include "machine/VgaDisplay.h"

namespace host::web {

void PageShownRun::showFrom(std::uint64_t first) {
    if (audio_) audio_->startAt(machine::VgaDisplay::FrameMoment(first));
    pacer_.attach(*machine_, first);
}

void PageShownRun::playing(machine::MachineTime now) {
    pacer_.clockAdvanced(now);
    if (!asked_) return;
    const machine::MachineTime shown = ShownFrameMoment(pacer_.shownMachineTime());
    const std::optional<SeekTarget> target = std::holds_alternative<SeekTarget>(*asked_)
                                                 ? std::get<SeekTarget>(*asked_)
                                                 : TargetOf(std::get<PlayerControl>(*asked_), shown, scenes_);
    // Cleared before the throw, and also when the control yields no target, so a request is
    // answered once.
    asked_.reset();
    if (target) throw SeekRequested{*target, now};
}

}  // namespace host::web

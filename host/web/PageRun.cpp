#include "host/web/PageRun.h"

#include <algorithm>

#include "host/web/PageCalls.h"
#include "host/web/PageInspector.h"
#include "machine/VgaDisplay.h"

namespace host::web {

PageRun& ThePageRun() {
    static PageRun run;
    return run;
}

std::optional<std::string> PageRun::readParameters(std::string_view query) {
    if (std::optional<std::string> problem = setup_.readParameters(query)) return problem;
    if (setup_.parameters().mute) player().ask(PlayerControl::ToggleMute);
    return std::nullopt;
}

int PageRun::run(double outputRateHz) {
    keyboard_.releaseAll();
    outputRateHz_ = outputRateHz;
    const std::optional<SeekTarget> target = firstTarget();
    replayed_ = true;
    ended_ = false;
    const int exitCode = play(target);
    ended_ = true;
    player().ended();
    return exitCode;
}

machine::Machine& PageRun::startRun(ProgramRun& run) {
    const std::optional<SeekTarget>& runTo = setup_.parameters().runTo;
    audio_.reset();
    if (!runTo) audio_.emplace(outputRateHz_);
    PageAudio* const sound = audio_ ? &*audio_ : nullptr;
    pacer_.emplace(sound, runTo, player(), keyboard_);
    frames_.restart();
    static PageConsole console;
    run.framePixels = machine::PixelOrder::RgbaBytes;
    watch(run, frames_, sound, console);
    // None while the inspector is closed.
    FrameStates* const states = StatesForRun();
    if (states) run.inspectWith(*states);
    // Unpaced to a moment, nothing seeks, so the graphics calls need not be told,
    // unless the inspector shows the last one.
    run.traceCalls = !runTo || std::holds_alternative<SceneStartTarget>(*runTo) || states;
    return run.build(setup_.config(), setup_.drive(), keyboard_);
}

void PageRun::endRun(machine::Machine& machine, int) {
    pacer_->playOut();
    endTime_ = machine.now();
}

// Where the page's next run starts: start-at for the first, a seek's target
// after the end, else the start. Unpaced to a moment, the way there is a
// replay that converts no pictures, up to a little before it; an end on the
// way replays again to the last frames, so the last picture is shown.
std::optional<SeekTarget> PageRun::firstTarget() {
    const std::optional<SeekTarget> next = player().takeNextStart();
    std::optional<SeekTarget> target = replayed_ ? next : setup_.parameters().startAt;
    if (const std::optional<SeekTarget>& runTo = setup_.parameters().runTo) {
        target = *runTo;
        if (const auto* moment = std::get_if<machine::MachineTime>(&*runTo))
            target = *moment - std::min(*moment, PagePacer::kWholeFramesBefore);
    }
    return target;
}

void PageRun::pressBreak(BreakKey key) {
    if (!running()) return;
    if (key == BreakKey::CtrlC)
        keyboard_.pressCtrlC();
    else
        keyboard_.pressCtrlBreak();
}

const std::uint8_t* PageRun::takeFrame(machine::MachineTime outputLatency) {
    const auto pictureOf = [](const std::optional<DueFrames::Due>& due) -> const std::uint8_t* {
        return due && due->picture ? reinterpret_cast<const std::uint8_t*>(due->picture->data()) : nullptr;
    };
    if (ended_) return pictureOf(frames_.takeDue(~machine::MachineTime{0}));
    if (!pacer_ || !pacer_->attached()) return nullptr;  // replaying for a seek
    if (player().holding()) return pictureOf(frames_.takeDue(player().shownMoment()));
    const machine::MachineTime shown = pacer_->shownMachineTime();
    return pictureOf(frames_.takeDue(shown - std::min(shown, outputLatency)));
}

std::string PageRun::linkQuery(const PageView& view) const {
    const std::optional<std::uint64_t> frame = frames_.shownNumber();
    return setup_.linkQuery(frame ? machine::VgaDisplay::FrameMoment(*frame) : 0, view);
}

machine::MachineTime PageRun::pauseMoment() const {
    // The frame on the page, or this run's first when it has shown none yet.
    return std::max(frames_.shownStart().value_or(pacer_->firstFrame()), pacer_->firstFrame());
}

void PageRun::showFrom(std::uint64_t first) {
    if (audio_) audio_->startAt(machine::VgaDisplay::FrameMoment(first));
    pacer_->attach(*machine(), first);
}

void PageRun::hold(machine::MachineTime) {
    if (audio_) audio_->flush();
}

void PageRun::waitWhileHeld() {
    constexpr double kHeldPoll = 10;  // milliseconds
    YieldToPage(kHeldPoll);
}

}  // namespace host::web

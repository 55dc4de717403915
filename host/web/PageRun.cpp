#include "host/web/PageRun.h"

#include <algorithm>

#include "host/web/PageCalls.h"
#include "host/web/PageInspector.h"
#include "machine/VgaDisplay.h"

namespace host::web {
namespace {

// The program's DOS screen text.
class PageConsoleText final : public machine::ConsoleSink {
public:
    void written(std::string_view text) override { WriteToPageConsole(text); }
};

}  // namespace

PageRun& ThePageRun() {
    static PageRun run;
    return run;
}

std::optional<std::string> PageRun::readParameters(std::string_view query) {
    if (std::optional<std::string> problem = ReadPageParameters(query, parameters_)) return problem;
    if (parameters_.mute) player_.ask(PlayerControl::ToggleMute);
    return std::nullopt;
}

void PageRun::prepare(machine::TimeOfDay now) {
    seed_ = parameters_.machine.timeOfDay.value_or(now);
    config_ = MachineConfigFor(parameters_.machine, seed_, {});
}

int PageRun::run(double outputRateHz) {
    keyboard_.releaseAll();
    const std::optional<SeekTarget> target = firstTarget();
    replayed_ = true;
    ended_ = false;
    const int exitCode = PlayWithSeeks(
        target, [&](const std::optional<SeekTarget>& from) { return runFrom(outputRateHz, from); },
        [](const SeekRequested&) {});
    ended_ = true;
    player_.ended();
    return exitCode;
}

// One run of the program from the start, replayed up to `target` first;
// returns its exit code, or leaves by SeekRequested.
int PageRun::runFrom(double outputRateHz, const std::optional<SeekTarget>& target) {
    const std::optional<SeekTarget>& runTo = parameters_.runTo;
    audio_.reset();
    if (!runTo) audio_.emplace(outputRateHz);
    PageAudio* const sound = audio_ ? &*audio_ : nullptr;
    pacer_.emplace(sound, runTo, player_, keyboard_);
    frames_.restart();
    PageConsoleText console;
    ProgramRun program;
    program.framePixels = machine::PixelOrder::RgbaBytes;
    program.watchWith(player_, frames_, sound, scenes_, console);
    // None while the inspector is closed.
    FrameStates* const states = StatesForRun();
    if (states) program.inspectWith(*states);
    // Unpaced to a moment, nothing seeks, so the graphics calls need not be told,
    // unless the inspector shows the last one.
    program.traceCalls = !runTo || std::holds_alternative<SceneStartTarget>(*runTo) || states;
    machine::Machine& machine = program.build(config_, drive_, keyboard_);
    // Left by the end or a seek, the run's machine is gone.
    struct Forget {
        machine::Machine*& machine;
        ~Forget() { machine = nullptr; }
    };
    machine_ = &machine;
    const Forget forget{machine_};
    const int exitCode = program.run(target);
    pacer_->playOut();
    endTime_ = machine.now();
    return exitCode;
}

// Where the page's next run starts: start-at for the first, a seek's target
// after the end, else the start. Unpaced to a moment, the way there is a
// replay that converts no pictures, up to a little before it; an end on the
// way replays again to the last frames, so the last picture is shown.
std::optional<SeekTarget> PageRun::firstTarget() {
    const std::optional<SeekTarget> next = player_.takeNextStart();
    std::optional<SeekTarget> target = replayed_ ? next : parameters_.startAt;
    if (const std::optional<SeekTarget>& runTo = parameters_.runTo) {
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
    if (player_.holding()) return pictureOf(frames_.takeDue(player_.shownMoment()));
    const machine::MachineTime shown = pacer_->shownMachineTime();
    return pictureOf(frames_.takeDue(shown - std::min(shown, outputLatency)));
}

std::string PageRun::linkQuery(const PageView& view) const {
    const std::optional<std::uint64_t> frame = frames_.shownNumber();
    return PageLinkQuery(parameters_, seed_, frame ? machine::VgaDisplay::FrameMoment(*frame) : 0, view);
}

machine::MachineTime PageRun::pauseMoment() const {
    // The frame on the page, or this run's first when it has shown none yet.
    return std::max(frames_.shownStart().value_or(pacer_->firstFrame()), pacer_->firstFrame());
}

void PageRun::showFrom(std::uint64_t first) {
    if (audio_) audio_->startAt(machine::VgaDisplay::FrameMoment(first));
    pacer_->attach(*machine_, first);
}

void PageRun::hold(machine::MachineTime) {
    if (audio_) audio_->flush();
}

void PageRun::waitWhileHeld() {
    constexpr double kHeldPoll = 10;  // milliseconds
    YieldToPage(kHeldPoll);
}

}  // namespace host::web

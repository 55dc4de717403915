#include "machine/Machine.h"

namespace machine {
namespace {

template <typename Sink>
Sink& OrNothing(Sink* sink) {
    static Sink nothing;
    return sink ? *sink : nothing;
}

}  // namespace

Machine::Machine(const MachineConfig& config, DosFileSystem& files, const MachineOutputs& outputs)
    : Machine(config, files, outputs, ownKeyboard_) {}

Machine::Machine(const MachineConfig& config, DosFileSystem& files, const MachineOutputs& outputs, Keyboard& keyboard)
    : profile_(config.profile),
      paletteTiming_(config.paletteTiming),
      startTime_(config.startTime),
      environment_(config.environment),
      files_(files),
      keyboard_(keyboard),
      frames_(OrNothing(outputs.frames)),
      audio_(OrNothing(outputs.audio)),
      trace_(OrNothing(outputs.trace)),
      traceCalls_(outputs.trace && outputs.traceCalls),
      tracePorts_(traceCalls_ && outputs.tracePorts),
      console_(OrNothing(outputs.console)),
      clockListener_(OrNothing(outputs.clockListener)),
      display_(frames_, outputs.framePixels) {
    // Nobody watching: the display keeps its timing but converts no pixels.
    display_.setPicturesWanted(outputs.frames != nullptr);
    if (config.cardPort) {
        card_.emplace(outputs.audio, config.cardMemoryKiB, outputs.heard);
        card_->attach(bus_, *config.cardPort);
    }
    if (outputs.state) {
        const MachineFacts facts{.profile = profile_->name,
                                 .paletteTiming = paletteTiming_ == PaletteTiming::Retrace ? "retrace" : "immediate",
                                 .startTime = startTime_};
        states_.emplace(*outputs.state, display_, card(), facts);
        nextState_ = states_->nextMoment();
    }
}

void Machine::tellStates() {
    states_->tellBefore(clock_.now(), graphicsCalls_);
    nextState_ = states_->nextMoment();
}

void Machine::catchUp() {
    display_.scanOutUntil(clock_.now());
    if (card_) card_->catchUp(clock_.now());
}

void Machine::finish() {
    // The state of the frame the display completes comes before the frame.
    if (states_) states_->finish(clock_.now(), graphicsCalls_);
    display_.finish(clock_.now());
    if (card_) card_->catchUp(clock_.now());
}

}  // namespace machine

#include "host/common/ProgramRun.h"

#include "host/program/TheProgram.h"

namespace host {
namespace {

template <typename FanOut>
FanOut* OrNone(FanOut& sinks) {
    return sinks.empty() ? nullptr : &sinks;
}

}  // namespace

void ProgramRun::watchWith(Player& player, machine::FrameSink& picture, machine::AudioSink* sound,
                           SceneTimeline& scenes, machine::ConsoleSink& programText) {
    static machine::AudioSink noSound;
    static machine::TraceSink noTrace;
    OutputGate& devices = devices_.emplace(picture, sound ? *sound : noSound, noTrace, OutputGate::Shift::No);
    frames.add(devices);
    if (sound) heard.add(devices);
    player_ = &player;
    replay_.emplace(player, devices, scenes, programText);
    scenes.restart();
    trace.add(scenes);
    trace.add(*replay_);
    trace.add(player);
    // A seek finds its scene by the calls, and the title follows the scenes.
    traceCalls = true;
    console = &*replay_;
    clockListener = &*replay_;
}

ProgramRun::~ProgramRun() {
    if (player_) player_->left();
}

machine::Machine& ProgramRun::build(const machine::MachineConfig& config, machine::DosFileSystem& drive,
                                    machine::Keyboard& keyboard) {
    const machine::MachineOutputs outputs{.frames = OrNone(frames),
                                          .audio = OrNone(audio),
                                          .trace = OrNone(trace),
                                          .traceCalls = traceCalls,
                                          .console = console,
                                          .clockListener = clockListener,
                                          .framePixels = framePixels,
                                          .state = OrNone(states),
                                          .heard = OrNone(heard),
                                          .tracePorts = tracePorts};
    return machine_.emplace(config, drive, outputs, keyboard);
}

int ProgramRun::run(const std::optional<SeekTarget>& target) {
    if (replay_) {
        player_->attach(*machine_, *replay_);
        replay_->start(*machine_, target);
    }
    return RunTheProgram(*machine_);
}

machine::MachineTime LearnTheRun(const machine::MachineConfig& config, machine::DosFileSystem& drive,
                                 SceneTimeline& scenes) {
    ProgramRun run;
    scenes.restart();
    run.trace.add(scenes);
    run.traceCalls = true;
    machine::Keyboard untouched;
    machine::Machine& machine = run.build(config, drive, untouched);
    run.run();
    return machine.now();
}

}  // namespace host

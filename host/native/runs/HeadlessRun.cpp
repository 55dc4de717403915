#include "host/native/runs/HeadlessRun.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <optional>

#include "host/common/SinkFanOut.h"
#include "host/common/StartAtGate.h"
#include "host/native/files/DriveDiagnostics.h"
#include "host/native/files/HostDrive.h"
#include "host/native/runs/HeadlessCatchUp.h"
#include "host/native/runs/ProgressLine.h"
#include "intro/Program.h"
#include "platform/RunProgram.h"

namespace host {
namespace {

template <typename FanOut>
FanOut* OrNone(FanOut& sinks) {
    return sinks.empty() ? nullptr : &sinks;
}

}  // namespace

int RunHeadless(const Options& options, const machine::MachineConfig& config, GatedFiles& files,
                StandardOutputConsole& console) {
    FrameFanOut frames;
    AudioFanOut audio;
    TraceFanOut trace;
    StateFanOut states;
    files.connectTo(frames, audio, trace, states);
    std::optional<StartAtGate> startAt;
    if (options.startAt)
        startAt.emplace(*options.startAt, files.gate());
    else
        files.gate().openAtFrame(0);
    const bool findsScene = startAt && startAt->needsCalls();
    if (findsScene) trace.add(*startAt);
    std::optional<ProgressLine> progress;
    if (::isatty(STDERR_FILENO)) {
        winsize terminal{};
        const std::size_t columns = ::ioctl(STDERR_FILENO, TIOCGWINSZ, &terminal) == 0 ? terminal.ws_col : 0;
        progress.emplace(stderr, console, ProgressLine::ExpectedLength(config.profile->name), columns);
        trace.add(*progress);
    }
    HeadlessCatchUp headless(progress ? &*progress : nullptr);
    machine::ConsoleSink* programText = &console;
    if (progress) programText = &*progress;
    const machine::MachineOutputs outputs{.frames = OrNone(frames),
                                          .audio = OrNone(audio),
                                          .trace = OrNone(trace),
                                          .traceCalls = files.tracesCalls() || progress || findsScene,
                                          .console = programText,
                                          .clockListener = &headless,
                                          .state = OrNone(states)};
    HostDrive drive(options.dosDirectory, options.driveC);
    machine::Machine machine(config, drive, outputs);
    headless.attach(machine);
    const int exitCode = platform::RunProgram(machine, intro::ProgramMain);
    files.finish(machine.now());
    if (progress && !files.summary().empty())
        progress->finish(files.summary());
    else if (progress)
        progress->clear();
    ExplainFailedOpens(exitCode, drive);
    return exitCode;
}

}  // namespace host

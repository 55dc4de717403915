#include "host/native/runs/HeadlessRun.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <optional>

#include "host/common/ProgramRun.h"
#include "host/common/StartAtGate.h"
#include "host/native/files/DriveDiagnostics.h"
#include "host/native/files/HostDrive.h"
#include "host/native/keys/HostKeyboard.h"
#include "host/native/runs/HeadlessCatchUp.h"
#include "host/native/runs/ProgressLine.h"

namespace host {

int RunHeadless(const Options& options, const machine::MachineConfig& config, GatedFiles& files,
                StandardOutputConsole& console) {
    ProgramRun run;
    files.connectTo(run.frames, run.audio, run.trace, run.states);
    std::optional<StartAtGate> startAt;
    if (options.startAt)
        startAt.emplace(*options.startAt, files.gate());
    else
        files.gate().openAtFrame(0);
    const bool findsScene = startAt && startAt->needsCalls();
    if (findsScene) run.trace.add(*startAt);
    std::optional<ProgressLine> progress;
    if (::isatty(STDERR_FILENO)) {
        winsize terminal{};
        const std::size_t columns = ::ioctl(STDERR_FILENO, TIOCGWINSZ, &terminal) == 0 ? terminal.ws_col : 0;
        progress.emplace(stderr, console, ProgressLine::ExpectedLength(config.profile->name), columns);
        run.trace.add(*progress);
    }
    HeadlessCatchUp headless(progress ? &*progress : nullptr);
    run.console = progress ? static_cast<machine::ConsoleSink*>(&*progress) : &console;
    run.clockListener = &headless;
    run.traceCalls = files.tracesCalls() || progress || findsScene;
    run.tracePorts = files.tracesPorts();
    HostDrive drive(options.dosDirectory, options.driveC);
    machine::Machine& machine = run.build(config, drive, HostKeyboard());
    headless.attach(machine);
    const int exitCode = run.run();
    files.finish(machine.now());
    if (progress && !files.summary().empty())
        progress->finish(files.summary());
    else if (progress)
        progress->clear();
    ExplainFailedOpens(exitCode, drive);
    return exitCode;
}

}  // namespace host

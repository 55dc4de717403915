#include "host/common/WatchedRuns.h"

namespace host {

int WatchedRuns::play(const std::optional<SeekTarget>& start, const std::function<void(const SeekRequested&)>& left) {
    return PlayWithSeeks(
        start, [this](const std::optional<SeekTarget>& target) { return runFrom(target); },
        [&left](const SeekRequested& seek) {
            if (left) left(seek);
        });
}

// One run of the program from the start, replayed up to `target` first;
// returns its exit code, or leaves by SeekRequested.
int WatchedRuns::runFrom(const std::optional<SeekTarget>& target) {
    ProgramRun run;
    machine::Machine& machine = startRun(run);
    // Left by the end or a seek, the run's machine is gone.
    struct Forget {
        machine::Machine*& machine;
        ~Forget() { machine = nullptr; }
    };
    machine_ = &machine;
    const Forget forget{machine_};
    const int exitCode = run.run(target);
    endRun(machine, exitCode);
    return exitCode;
}

}  // namespace host

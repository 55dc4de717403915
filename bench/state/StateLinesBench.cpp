// The state file's lines without the file: a whole run's frame states,
// kept once, formatted again and again, so the serializer's cost shows
// apart from the run and the disk (bench/time-runs times whole --state runs).
//   bench_state     (MB_per_s: bytes of JSON formatted a second)
#include <benchmark/benchmark.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "host/BuildPaths.h"
#include "host/common/FrameStateJson.h"
#include "host/common/ProgramWatch.h"
#include "host/native/files/HostDrive.h"
#include "intro/Program.h"
#include "machine/Machine.h"
#include "platform/RunProgram.h"

namespace {

// Holds its own copies of the strings, because the frames outlive the ProgramWatch they were read
// from.
struct KeptFrame {
    machine::MachineState state;
    std::optional<std::string> scene;
    std::optional<std::string> lastCall;
};

class KeptStates final : public machine::StateSink {
public:
    // Keeps only a reference, so the watch must outlive this sink.
    explicit KeptStates(const host::ProgramWatch& program) : program_(program) {}
    void stateAt(const machine::MachineState& state) override {
        // Asked during the callback, so the scene and call are those current at this frame, not at
        // the run's end.
        const host::ProgramAtFrame program = program_.now();
        frames.push_back({state, program.scene ? std::optional<std::string>(*program.scene) : std::nullopt,
                          program.lastCall ? std::optional<std::string>(*program.lastCall) : std::nullopt});
    }
    std::vector<KeptFrame> frames;

private:
    const host::ProgramWatch& program_;
};

// The first call runs the whole intro; later calls return the same vector, so repeated benchmark
// passes don't run it again.
const std::vector<KeptFrame>& WholeRunStates() {
    static const std::vector<KeptFrame> frames = [] {
        host::ProgramWatch program;
        KeptStates kept(program);
        host::HostDrive drive(host_test::BuildDir(), std::nullopt);
        machine::MachineConfig config;
        config.startTime = {12, 34, 56, 78};
        // One watch both receives the traced calls and is read by the state sink. Both are
        // declared before the machine and so destroyed after it.
        machine::Machine machine(config, drive, {.trace = &program, .traceCalls = true, .state = &kept});
        machine.display().setPicturesWanted(false);
        platform::RunProgram(machine, intro::ProgramMain);
        machine.finish();
        // A member isn't moved implicitly on return; without the move every frame would be copied.
        return std::move(kept.frames);
    }();
    return frames;
}

void StateLines(benchmark::State& state) {
    // Fetched before the timed loop, which keeps the run out of the measurement.
    const std::vector<KeptFrame>& frames = WholeRunStates();
    std::string line;
    std::size_t bytes = 0;
    for (auto _ : state) {
        // A new serializer for each pass, so nothing it may carry between lines reaches the next
        // pass.
        host::FrameStateJson json;
        for (const KeptFrame& frame : frames) {
            line.clear();
            json.append(line, frame.state, {.scene = frame.scene, .lastCall = frame.lastCall});
            bytes += line.size();
            benchmark::DoNotOptimize(line.data());
        }
    }
    state.counters["lines"] = static_cast<double>(frames.size());
    // Bytes add up over all passes and are divided by elapsed time: 50 passes of 2 MB in 0.5 s
    // give 200.
    state.counters["MB_per_s"] = benchmark::Counter(static_cast<double>(bytes) / 1e6, benchmark::Counter::kIsRate);
}
BENCHMARK(StateLines)->Unit(benchmark::kMillisecond);

}  // namespace

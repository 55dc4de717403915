// Headless recording speed: a 40 s run (2400 frames of 640x480 like the
// intro's, with the card's output) through the recorder into a file. The
// real-time factor is machine time recorded per second of wall-clock time;
// above 1 the recorder keeps up with a real-time run. Run it pinned to two
// cores to see a small machine: taskset -c 0,1 bench_recording

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include "host/VideoRecorder.h"
#include "tests/recording/SyntheticRun.h"

namespace {

using recording_test::SoundArrives;

constexpr machine::MachineTime kRun = 40 * machine::kSecond;

double FramesIn(machine::MachineTime run) {
    std::uint64_t frames = 0;
    while (machine::VgaDisplay::FrameMoment(frames) < run) ++frames;
    return static_cast<double>(frames);
}

void RecordRun(benchmark::State& state, const char* extension, SoundArrives sound) {
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("bench_recording_" + std::to_string(getpid()) + extension)).string();
    for (auto _ : state) {
        std::string error;
        auto recorder = host::VideoRecorder::Create(path, error);
        if (!recorder) {
            state.SkipWithError(error.c_str());
            break;
        }
        recording_test::FeedSyntheticRun(*recorder, kRun, sound, machine::kSecond);
        if (!recorder->finish(kRun, error)) state.SkipWithError(error.c_str());
    }
    const double frames = FramesIn(kRun) * static_cast<double>(state.iterations());
    state.counters["frames_per_second"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
    state.counters["real_time_factor"] =
        benchmark::Counter(40.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    std::error_code ignored;
    state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(path, ignored)) / 1e6;
    std::filesystem::remove(path, ignored);
}

// The card's output as it comes when the program keeps touching the card, and
// as it comes when the machine only catches the card up at the end: then the
// muxer holds every picture's packets until the sound reaches them.
BENCHMARK_CAPTURE(RecordRun, mp4, ".mp4", SoundArrives::WithEachFrame)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK_CAPTURE(RecordRun, mkv, ".mkv", SoundArrives::WithEachFrame)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK_CAPTURE(RecordRun, mp4_sound_at_end, ".mp4", SoundArrives::AllAtTheEnd)
    ->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK_CAPTURE(RecordRun, mkv_sound_at_end, ".mkv", SoundArrives::AllAtTheEnd)
    ->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace

// Plays the intro in a window through a real sound server (or SDL's disk
// driver) and compares what the listener heard with the run's own WAV.
//
//     build/bench/sound_trial [--runs N] [--seconds S] [--busy] [--disk] [--sink-rate HZ]
//
// --busy spins a process on every core meanwhile; --disk plays to SDL's disk
// driver, which consumes a little slower than real time. Each run prints
// what the comparison found and the program's own sound counters
// (INTRO_TIMING); the last lines give the medians. Not run by the tests:
// timings depend on the machine and its load.

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "host/BuildPaths.h"
#include "host/IntroProcess.h"
#include "sound/CaptureComparison.h"
#include "sound/SoundServer.h"
#include "window/XvfbServer.h"

namespace {

struct Settings {
    int runs = 5;
    double seconds = 20;  // of music, from its first note
    bool busy = false;
    bool disk = false;
    int sinkRate = 48000;
};

Settings Parse(int argc, char** argv) {
    Settings settings;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        const auto next = [&] { return i + 1 < argc ? std::string(argv[++i]) : std::string("0"); };
        if (argument == "--runs")
            settings.runs = std::stoi(next());
        else if (argument == "--seconds")
            settings.seconds = std::stod(next());
        else if (argument == "--busy")
            settings.busy = true;
        else if (argument == "--disk")
            settings.disk = true;
        else if (argument == "--sink-rate")
            settings.sinkRate = std::stoi(next());
        else {
            std::fprintf(stderr, "sound_trial: unknown option %s\n", argument.c_str());
            std::exit(64);
        }
    }
    return settings;
}

// The music starts 2.34 s into the default profile's run.
constexpr double kMusicStart = 2.4;
// A sound server may take a second or more to start a new stream.
constexpr double kDeviceStart = 2.0;

double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const Settings settings = Parse(argc, argv);
    window_test::XvfbServer display(1280, 1024);
    if (!display.running()) {
        std::fprintf(stderr, "sound_trial: %s\n", display.whyNot().c_str());
        return 69;
    }
    std::optional<sound_test::SoundServer> server;
    if (!settings.disk) {
        server.emplace(settings.sinkRate);
        if (!server->running()) {
            std::fprintf(stderr, "sound_trial: %s\n", server->whyNot().c_str());
            return 69;
        }
    }
    std::optional<sound_test::BusyMachine> busy;
    if (settings.busy) busy.emplace(sound_test::BusyMachine::UsableCores());

    std::vector<double> lost, gapCounts, latencies;
    int faultless = 0;
    for (int run = 0; run < settings.runs; ++run) {
        host_test::TemporaryFolder folder;
        const auto heard = folder / "heard.raw";
        if (settings.disk) {
            setenv("SDL_AUDIODRIVER", "disk", 1);
            setenv("SDL_DISKAUDIOFILE", heard.c_str(), 1);
        }
        std::optional<sound_test::MonitorCapture> capture;
        if (server) capture.emplace(*server, heard);
        setenv("INTRO_TIMING", "1", 1);
        const auto result = host_test::RunIntroProcess(
            {"--dos-directory", host_test::BuildDir(), "--time-of-day", "12:34:56.78", "--exit-at-end", "--wav",
             (folder / "run.wav").string()},
            [&](pid_t child) {
                std::this_thread::sleep_for(
                    std::chrono::duration<double>(kDeviceStart + kMusicStart + settings.seconds));
                kill(child, SIGINT);
            });
        // What the server still holds reaches the monitor.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        if (capture) capture->stop();
        const auto match = sound_test::MatchCapture(sound_test::ReadWavSamples(folder / "run.wav"),
                                                    sound_test::ReadRawSamples(heard), settings.seconds);
        std::printf("run %d (exit %d): %s\n", run + 1, result.exitCode, match.describe().c_str());
        double mixedAt = 0;
        for (const std::string& line : host_test::Lines(result.err)) {
            if (line.find("sound") != std::string::npos) std::printf("    %s\n", line.c_str());
            if (const auto at = line.find("first sound mixed at "); at != std::string::npos)
                mixedAt = std::stod(line.substr(at + 21));
        }
        if (capture && mixedAt > 0 && capture->firstSoundAt() > 0) {
            latencies.push_back((capture->firstSoundAt() - mixedAt) * 1000);
            std::printf("    latency from the machine's first sound to the monitor: %.1f ms\n", latencies.back());
        }
        lost.push_back(match.gapMs + match.skippedMs + match.unmatchedMs);
        gapCounts.push_back(match.gaps + match.skips);
        faultless += match.faultless() ? 1 : 0;
        std::fflush(stdout);
    }
    std::printf("faultless %d of %d; median sound lost or inserted %.1f ms in %.0f places; median latency %.1f ms\n",
                faultless, settings.runs, Median(lost), Median(gapCounts), Median(latencies));
    return 0;
}

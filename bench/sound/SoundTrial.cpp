// Plays the intro in a window through a real sound server (or SDL's disk
// driver) and compares what the listener heard with the run's own WAV: the
// loaded trial, any number of times.
//
//     build/bench/sound_trial [--runs N] [--seconds S] [--busy K] [--same-session] [--as-user] [--pipewire]
//                             [--sdl-pipewire] [--server-real-time] [--latency-msec MS] [--lead-msec MS] [--disk]
//                             [--sink-rate HZ]
//
// --busy K spins K processes for each core meanwhile, as a session of their
// own (a build in another terminal), or with --same-session in the trial's
// session, which the program shares; --as-user runs the
// program and the server as the user nobody (at nice 0, with no real-time
// priority, as an ordinary user's desktop without rtkit); --pipewire plays
// through PipeWire's pipewire-pulse instead of PulseAudio, and with
// --sdl-pipewire too, through SDL's own PipeWire driver; --server-real-time
// lends the server (as nobody too) the real-time priority a desktop's
// server gets from RTKit; --latency-msec
// and --lead-msec set the server's buffer (PULSE_LATENCY_MSEC) and the
// program's lead (INTRO_SOUND_LEAD_MSEC); --disk plays to SDL's disk driver,
// which consumes a little slower than real time. Each run prints what the
// comparison found, the program's own sound counters (INTRO_TIMING) and the
// latency from the machine's first sound to the server's output; the last
// line gives the runs with loss, the sound lost and the latencies. Not run
// by the tests: timings depend on the machine and its load.

#include <signal.h>
#include <sys/stat.h>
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
    double busyPerCore = 0;
    bool sameSession = false;
    bool asUser = false;
    bool pipeWire = false;
    bool sdlPipeWire = false;
    bool serverRealTime = false;
    std::string latencyMs;
    std::string leadMs;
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
            settings.busyPerCore = std::stod(next());
        else if (argument == "--same-session")
            settings.sameSession = true;
        else if (argument == "--as-user")
            settings.asUser = true;
        else if (argument == "--pipewire")
            settings.pipeWire = true;
        else if (argument == "--sdl-pipewire")
            settings.sdlPipeWire = settings.pipeWire = true;
        else if (argument == "--server-real-time")
            settings.serverRealTime = true;
        else if (argument == "--latency-msec")
            settings.latencyMs = next();
        else if (argument == "--lead-msec")
            settings.leadMs = next();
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

// What the server says of its streams' latencies mid-run (pactl's "Buffer
// Latency" and "Sink Latency" or "Source Latency", in ms): the program's
// stream and the recorder's, which are part of the latency measured.
std::string StreamLatencies() {
    std::string said;
    for (const char* kind : {"sink-inputs", "source-outputs"}) {
        FILE* pactl = popen(("pactl list " + std::string(kind) + " 2>/dev/null").c_str(), "r");
        if (!pactl) continue;
        said += said.empty() ? "the program's stream:" : "; the recorder's:";
        char line[512];
        while (std::fgets(line, sizeof line, pactl)) {
            char field[32];
            double usec = 0;
            if (std::sscanf(line, " %31[A-Za-z] Latency: %lf usec", field, &usec) != 2) continue;
            char part[64];
            std::snprintf(part, sizeof part, " %s %.1f ms", field, usec / 1000);
            said += part;
        }
        pclose(pactl);
    }
    return said;
}

// A moment the program logged with INTRO_TIMING ("plomf: WHAT at SECONDS"), 0 when it did not.
double LoggedMoment(const std::vector<std::string>& lines, const std::string& what) {
    for (const std::string& line : lines)
        if (const auto at = line.find(what + " at "); at != std::string::npos)
            return std::stod(line.substr(at + what.size() + 4));
    return 0;
}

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
    const std::optional<passwd> user = settings.asUser ? sound_test::OrdinaryUser() : std::nullopt;
    if (settings.asUser && !user) {
        std::fprintf(stderr, "sound_trial: --as-user needs root and the user nobody\n");
        return 69;
    }
    std::optional<sound_test::SoundServer> server;
    if (!settings.disk) {
        server.emplace(sound_test::ServerSettings{
            .kind = settings.pipeWire ? sound_test::ServerKind::PipeWire : sound_test::ServerKind::PulseAudio,
            .sinkRateHz = settings.sinkRate,
            .user = user,
            .lentRealTime = settings.serverRealTime});
        if (!server->running()) {
            std::fprintf(stderr, "sound_trial: %s\n", server->whyNot().c_str());
            return 69;
        }
    }
    if (settings.sdlPipeWire) {
        setenv("SDL_AUDIODRIVER", "pipewire", 1);
        setenv("PIPEWIRE_RUNTIME_DIR", server->folder().c_str(), 1);
    }
    if (!settings.latencyMs.empty()) setenv("PULSE_LATENCY_MSEC", settings.latencyMs.c_str(), 1);
    if (!settings.leadMs.empty()) setenv("INTRO_SOUND_LEAD_MSEC", settings.leadMs.c_str(), 1);
    std::optional<sound_test::BusyMachine> busy;
    if (settings.busyPerCore > 0)
        busy.emplace(
            static_cast<unsigned>(settings.busyPerCore * sound_test::BusyMachine::UsableCores() + 0.5),
            settings.sameSession ? sound_test::BusyMachine::Session::Shared : sound_test::BusyMachine::Session::Own);

    std::vector<double> latencies;
    int withLoss = 0;
    double lostMs = 0;
    for (int run = 0; run < settings.runs; ++run) {
        host_test::TemporaryFolder folder;
        chmod(folder.path().c_str(), 0777);
        const auto heard = folder / "heard.raw";
        if (settings.disk) {
            setenv("SDL_AUDIODRIVER", "disk", 1);
            setenv("SDL_DISKAUDIOFILE", heard.c_str(), 1);
        }
        std::optional<sound_test::MonitorCapture> capture;
        std::string streams;
        if (server) capture.emplace(*server, heard);
        setenv("INTRO_TIMING", "1", 1);
        const auto result = host_test::RunIntroProcess(
            {"--dos-directory", host_test::BuildDir(), "--time-of-day", "12:34:56.78", "--exit-at-end", "--wav",
             (folder / "run.wav").string()},
            [&](pid_t child) {
                const auto end = std::chrono::steady_clock::now() +
                                 std::chrono::duration<double>(kDeviceStart + kMusicStart + settings.seconds);
                std::this_thread::sleep_for(std::chrono::duration<double>(kDeviceStart + kMusicStart + 2));
                if (server) streams = StreamLatencies();
                std::this_thread::sleep_until(end);
                kill(child, SIGINT);
            },
            [&] {
                if (user && !sound_test::BecomeUser(*user, folder.path())) _exit(126);
            });
        // What the server still holds reaches the monitor.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        if (capture) capture->stop();
        const auto match = sound_test::MatchCapture(sound_test::ReadWavSamples(folder / "run.wav"),
                                                    sound_test::ReadRawSamples(heard), settings.seconds);
        std::printf("run %d (exit %d): %s\n", run + 1, result.exitCode, match.describe().c_str());
        const std::vector<std::string> lines = host_test::Lines(result.err);
        for (const std::string& line : lines)
            if (line.find("sound") != std::string::npos) std::printf("    %s\n", line.c_str());
        const double mixedAt = LoggedMoment(lines, "first sound mixed");
        if (capture && mixedAt > 0 && capture->firstSoundAt() > 0) {
            latencies.push_back((capture->firstSoundAt() - mixedAt) * 1000);
            const double queuedAt = LoggedMoment(lines, "first sound into the ring");
            const double takenAt = LoggedMoment(lines, "first sound taken by the device");
            std::printf(
                "    latency from the machine's first sound to the monitor: %.1f ms (resampler %.1f, ring "
                "%.1f, device, server and recorder %.1f)\n",
                latencies.back(), (queuedAt - mixedAt) * 1000, (takenAt - queuedAt) * 1000,
                (capture->firstSoundAt() - takenAt) * 1000);
            if (!streams.empty()) std::printf("    %s\n", streams.c_str());
        }
        const double lost = match.gapMs + match.skippedMs + match.unmatchedMs;
        withLoss += match.faultless() ? 0 : 1;
        lostMs += lost;
        std::fflush(stdout);
    }
    const double most = latencies.empty() ? 0 : *std::max_element(latencies.begin(), latencies.end());
    std::printf("runs with loss %d of %d; %.1f ms lost or inserted in all; latency median %.1f ms, at most %.1f ms\n",
                withLoss, settings.runs, lostMs, Median(latencies), most);
    return 0;
}

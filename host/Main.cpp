/*
 * Runs the intro on the machine, from the command line to the exit code. Main parses the options,
 * creates the output files and connects them to the frame, audio and trace fan-outs, then builds
 * the machine from the options and those outputs and runs the program on it. The files are
 * finished at the machine's final time, before the exit code is chosen.
 */
#include "host/Main.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>

#include "host/BreakSignals.h"
#include "host/ExitCodes.h"
#include "host/FileOutputs.h"
#include "host/HostDrive.h"
#include "host/Options.h"
#include "host/StandardOutputConsole.h"
#include "intro/Program.h"
#include "machine/Machine.h"
#include "platform/BreakState.h"
#include "platform/ProgramEnd.h"

namespace host {

namespace {

machine::TimeOfDay LocalTimeOfDay() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    const auto sinceSecond = now - std::chrono::system_clock::from_time_t(seconds);
    // Whole hundredths: 987 ms gives 98. Should to_time_t round up, the difference is negative and
    // the clamp below makes it 0.
    const auto hundredths = std::chrono::duration_cast<std::chrono::milliseconds>(sinceSecond).count() / 10;
    return {static_cast<std::uint8_t>(local.tm_hour), static_cast<std::uint8_t>(local.tm_min),
            static_cast<std::uint8_t>(local.tm_sec), static_cast<std::uint8_t>(std::clamp<long>(hundredths, 0, 99))};
}

machine::MachineConfig MachineConfigFrom(const Options& options) {
    machine::MachineConfig config;
    config.profile = options.profile;
    config.startTime = options.timeOfDay ? *options.timeOfDay : LocalTimeOfDay();
    // The only variable of the host's environment the PC sees is the card's.
    if (const char* card = std::getenv("ULTRASND")) config.environment.emplace_back("ULTRASND", card);
    config.cardPort = options.cardPort;
    config.cardMemoryKiB = options.cardMemoryKiB;
    return config;
}

// Turns an empty fan-out into null. The test is made once, so sinks must be connected before it,
// and the pointer refers to the caller's fan-out, which has to outlive its use.
template <typename FanOut>
FanOut* OrNone(FanOut& sinks) {
    return sinks.empty() ? nullptr : &sinks;
}

}  // namespace

int Main(int argc, char** argv) {
    const ParsedCommandLine commandLine = ParseCommandLine(argc, argv);
    if (!commandLine.options) return commandLine.exitCode;
    const Options& options = *commandLine.options;

    OutputFailure failure;
    FileOutputs files;
    if (!files.create(options, failure)) return kExitCannotCreate;

    FrameFanOut frames;
    AudioFanOut audio;
    TraceFanOut trace;
    files.connect(frames, audio, trace);
    // Without --headless the window, the sound device and the real-time pacer
    // join here: frames.add(window), audio.add(soundDevice), and the pacer as
    // clock listener. Every run is headless until they exist.
    machine::ClockListener* pacer = nullptr;

    StandardOutputConsole console;
    const machine::MachineOutputs outputs{.frames = OrNone(frames),
                                          .audio = OrNone(audio),
                                          .trace = OrNone(trace),
                                          .traceCalls = files.tracesCalls(),
                                          .console = &console,
                                          .clockListener = pacer};
    HostDrive drive(options.dosDirectory, options.driveC);
    // Declared after the drive, the console and the fan-outs, so it is destroyed before them.
    machine::Machine machine(MachineConfigFrom(options), drive, outputs);

    // Cleared before the signals are caught, so a break that arrives from then on is not wiped.
    platform::Keyboard().clear();
    int exitCode;
    {
        // Still caught while the outputs finish, so a second Ctrl-C cannot cut them short.
        BreakSignals signals;
        exitCode = platform::RunProgram(machine, intro::ProgramMain);
        files.finish(machine.now());
    }
    // A failed output outranks the program's own exit code; it is checked after files.finish, so
    // failures recorded there count too.
    return failure.happened() ? kExitOutputFailed : exitCode;
}

}  // namespace host

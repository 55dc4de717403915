#pragma once
// Runs the whole intro (or a piece of it) in-process on a simulated machine
// and keeps what it did.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "machine/Machine.h"
#include "machine/RamDisk.h"

namespace intro_test {

struct Event {
    machine::MachineTime time;
    std::string text;  // "gfx Line 1 2 3 4", "wait 1000", "exit 0"
};

struct PortEvent {
    machine::MachineTime time;
    machine::PortAccess kind;
    std::uint16_t port;
    std::uint16_t value;
};

// Graphics calls, waits and the exit in `events`; port accesses apart in `ports`.
class RecordingTrace final : public machine::TraceSink {
public:
    void portAccessed(machine::MachineTime t, machine::PortAccess kind, std::uint16_t port,
                      std::uint16_t value) override {
        ports.push_back({t, kind, port, value});
    }
    void graphicsCalled(machine::MachineTime t, std::string_view call) override {
        events.push_back({t, "gfx " + std::string(call)});
    }
    void waited(machine::MachineTime t, std::uint16_t ms) override {
        events.push_back({t, "wait " + std::to_string(ms)});
    }
    void exited(machine::MachineTime t, int code) override { events.push_back({t, "exit " + std::to_string(code)}); }

    std::vector<Event> events;
    std::vector<PortEvent> ports;
};

// The card's output as mixed, one stream at the card's rate.
class RecordingAudio final : public machine::AudioSink {
public:
    void audioMixed(machine::MachineTime first, double rateHz, std::span<const machine::StereoSample> mixed) override;

    machine::MachineTime firstSampleTime = 0;
    double rateHz = 0;  // of the samples after the last rate change
    std::vector<machine::StereoSample> samples;
};

struct IntroRun {
    int exitCode = -1;
    std::vector<Event> events;
    std::vector<PortEvent> ports;
    std::string console;  // what the program wrote through DOS
    machine::MachineTime endTime = 0;
    // The screen and the palette as the program left them.
    std::vector<std::uint8_t> screen;  // palette entries, 640x480
    std::uint8_t paletteEntries[16] = {};
    machine::Rgb6 colourRegisters[256] = {};
};

struct RunOptions {
    std::string_view profile = "host";
    machine::TimeOfDay start{12, 0, 0, 0};
    // The simulated card at 0x220 with this much memory; none: no card in the machine.
    std::optional<std::uint32_t> cardMemoryKiB = 1024;
    std::vector<std::pair<std::string, std::string>> environment;
    RecordingAudio* audio = nullptr;
    machine::PaletteTiming paletteTiming = machine::PaletteTiming::Retrace;
    machine::FrameSink* frames = nullptr;
};

// The files the build made.
std::vector<std::uint8_t> BuiltDriverFile();
std::vector<std::uint8_t> BuiltSampleFile();

// Runs `entry` as the program on a machine set up as `options` say.
IntroRun RunOnMachine(const RunOptions& options, machine::DosFileSystem& drive, void (*entry)());

IntroRun RunWholeIntro(std::string_view profile, machine::TimeOfDay start, machine::RamDisk& drive);
IntroRun RunWholeIntro(const RunOptions& options, machine::RamDisk& drive);

}  // namespace intro_test

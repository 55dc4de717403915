#pragma once
// Runs the whole intro in-process on a simulated machine and keeps what it did.

#include <cstdint>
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

class RecordingTrace final : public machine::TraceSink {
public:
    void graphicsCalled(machine::MachineTime t, std::string_view call) override {
        events.push_back({t, "gfx " + std::string(call)});
    }
    void waited(machine::MachineTime t, std::uint16_t ms) override {
        events.push_back({t, "wait " + std::to_string(ms)});
    }
    void exited(machine::MachineTime t, int code) override { events.push_back({t, "exit " + std::to_string(code)}); }

    std::vector<Event> events;
};

struct IntroRun {
    int exitCode = -1;
    std::vector<Event> events;
    machine::MachineTime endTime = 0;
    // The screen and the palette as the program left them.
    std::vector<std::uint8_t> screen;  // palette entries, 640x480
    std::uint8_t paletteEntries[16] = {};
    machine::Rgb6 colourRegisters[256] = {};
};

// The driver file the build made.
std::vector<std::uint8_t> BuiltDriverFile();

IntroRun RunWholeIntro(std::string_view profile, machine::TimeOfDay start, machine::RamDisk& drive);

}  // namespace intro_test

#pragma once
// The simulated PC: its clock, speed profile, I/O bus, display, sound card,
// drives, environment and real-time clock, and the sinks its output goes to.
// The program reaches it only through the platform layer.

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "machine/Clock.h"
#include "machine/DosFileSystem.h"
#include "machine/FrameStateRecorder.h"
#include "machine/Gf1Card.h"
#include "machine/Keyboard.h"
#include "machine/PortBus.h"
#include "machine/Sinks.h"
#include "machine/SpeedProfile.h"
#include "machine/TimeOfDay.h"
#include "machine/VgaDisplay.h"

namespace machine {

struct MachineOutputs {
    FrameSink* frames = nullptr;
    AudioSink* audio = nullptr;
    TraceSink* trace = nullptr;
    bool traceCalls = false;  // format port and graphics events for the trace sink
    ConsoleSink* console = nullptr;
    ClockListener* clockListener = nullptr;
    PixelOrder framePixels = PixelOrder::Xrgb;
    // Told the machine's state once a frame; without it none is assembled.
    StateSink* state = nullptr;
    // The listener's sound: the card's, unless some voices are left out of
    // it (Gf1Card::hearVoices).
    AudioSink* heard = nullptr;
    // With traceCalls, the port accesses too: a trace file shows them.
    bool tracePorts = true;
};

// When the video BIOS changes the palette: in the vertical retrace, so that a
// change never tears a frame (one palette call a frame), or at once, so that
// a change in the middle of a frame lights only the lines below the beam.
// Only profiles with modelled costs wait; `host` never does.
enum class PaletteTiming { Retrace, Immediate };

struct MachineConfig {
    const SpeedProfile* profile = &DefaultSpeedProfile();
    TimeOfDay startTime;
    std::vector<std::pair<std::string, std::string>> environment;  // DOS environment, in order
    // The sound card: its base port (0x210 to 0x260), or none in the machine.
    std::optional<std::uint16_t> cardPort = 0x220;
    std::uint32_t cardMemoryKiB = 1024;  // 256, 512, 768 or 1024
    PaletteTiming paletteTiming = PaletteTiming::Retrace;
};

class Machine {
public:
    // The machine's keyboard is its own, with no key pressed ever, unless the
    // host plugs in one that it presses and that outlives the machine (a key
    // pressed during one run of a seek's replays counts for the next).
    Machine(const MachineConfig& config, DosFileSystem& files, const MachineOutputs& outputs);
    Machine(const MachineConfig& config, DosFileSystem& files, const MachineOutputs& outputs, Keyboard& keyboard);
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    MachineTime now() const { return clock_.now(); }
    // Moves machine time forward, tells the state sink of every frame whose
    // moment it passed, and tells the clock listener.
    void advance(MachineTime duration) {
        clock_.advance(duration);
        if (clock_.now() > nextState_) [[unlikely]]
            tellStates();
        clockListener_.clockAdvanced(clock_.now());
    }
    // Brings every device's output up to the current moment.
    void catchUp();
    // The end of the run: every device's output up to now, the frame in progress completed.
    void finish();

    const SpeedProfile& profile() const { return *profile_; }
    // Whether the video BIOS waits for the vertical retrace before a palette change.
    bool paletteWaitsForRetrace() const {
        return profile_->paletteWaitsForRetrace && paletteTiming_ == PaletteTiming::Retrace;
    }
    PortBus& bus() { return bus_; }
    VgaDisplay& display() { return display_; }
    // The sound card, or nullptr when the machine has none.
    Gf1Card* card() { return card_ ? &*card_ : nullptr; }
    DosFileSystem& files() { return files_; }
    Keyboard& keyboard() { return keyboard_; }
    TimeOfDay timeOfDay() const { return TimeOfDayAfter(startTime_, clock_.now()); }
    const std::vector<std::pair<std::string, std::string>>& environment() const { return environment_; }

    TraceSink& trace() { return trace_; }
    bool tracingCalls() const { return traceCalls_; }
    bool tracingPorts() const { return tracePorts_; }
    // The program entered the graphics library (counted for the state).
    void graphicsCalled() { ++graphicsCalls_; }
    AudioSink& audio() { return audio_; }
    ConsoleSink& console() { return console_; }

private:
    const SpeedProfile* profile_;
    PaletteTiming paletteTiming_;
    TimeOfDay startTime_;
    std::vector<std::pair<std::string, std::string>> environment_;
    DosFileSystem& files_;
    Keyboard ownKeyboard_;
    Keyboard& keyboard_;
    FrameSink& frames_;
    AudioSink& audio_;
    TraceSink& trace_;
    bool traceCalls_;
    bool tracePorts_;
    ConsoleSink& console_;
    ClockListener& clockListener_;

    Clock clock_;
    PortBus bus_;
    VgaDisplay display_;
    std::optional<Gf1Card> card_;

    void tellStates();
    std::uint64_t graphicsCalls_ = 0;
    std::optional<FrameStateRecorder> states_;
    // The next frame's state moment; never, without a state sink.
    MachineTime nextState_ = std::numeric_limits<MachineTime>::max();
};

}  // namespace machine

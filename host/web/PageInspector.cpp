#include "host/web/PageInspector.h"

#include <emscripten.h>

#include <cstdio>

#include "host/web/PageRun.h"
#include "machine/Gf1Card.h"
#include "machine/VgaDisplay.h"

namespace host::web {
namespace {

// INTERIM: the state line in the agreed shape, until the shared serializer lands.
std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}
std::string Quoted(std::string_view text) {
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}
std::string Colour(const machine::Rgb6& c) {
    return "[" + std::to_string(c.red) + "," + std::to_string(c.green) + "," + std::to_string(c.blue) + "]";
}
const char* Bool(bool value) { return value ? "true" : "false"; }
std::string StateLine(const PageStates::Kept& kept) {
    const machine::MachineState& s = kept.state;
    std::string line = "{\"frame\":" + std::to_string(s.frame) + ",\"time_ns\":" + std::to_string(s.time);
    line += ",\"scene\":" + (kept.scene ? Quoted(Scenes()[*kept.scene].title) : std::string("null"));
    line += ",\"last_call\":" + (kept.lastCall ? Quoted(*kept.lastCall) : std::string("null"));
    line += ",\"display\":{\"entries\":[";
    for (std::size_t i = 0; i < s.display.entries.size(); ++i)
        line += (i ? "," : "") + std::to_string(s.display.entries[i]);
    line += "],\"colours\":[";
    for (std::size_t i = 0; i < s.display.colours.size(); ++i) line += (i ? "," : "") + Colour(s.display.colours[i]);
    line += "],\"graphics_calls\":" + std::to_string(s.display.graphicsCalls) + ",\"writes\":[";
    for (std::size_t i = 0; i < s.display.writes.size(); ++i) {
        const machine::PaletteWrite& w = s.display.writes[i];
        const bool entry = w.kind == machine::PaletteWrite::Kind::PaletteEntry;
        line += std::string(i ? "," : "") + "{\"time_ns\":" + std::to_string(w.at) + ",\"kind\":\"" +
                (entry ? "entry" : "colour") + "\",\"index\":" + std::to_string(w.index) +
                ",\"value\":" + (entry ? std::to_string(w.colourRegister) : Colour(w.colour)) +
                ",\"line\":" + (w.line ? std::to_string(*w.line) : "null") + "}";
    }
    line += "]},\"card\":";
    if (!s.card) return line + "null}\n";
    const machine::CardState& c = *s.card;
    line += "{\"active_voices\":" + std::to_string(c.activeVoices) + ",\"mixing_rate_hz\":" + Number(c.mixingRateHz) +
            ",\"port_accesses\":" + std::to_string(c.portAccesses) + ",\"voices\":[";
    for (std::size_t i = 0; i < c.voices.size(); ++i) {
        const machine::VoiceState& v = c.voices[i];
        static constexpr const char* kRamps[] = {"stopped", "rising", "falling"};
        line += std::string(i ? "," : "") + "{\"voice\":" + std::to_string(i) + ",\"running\":" + Bool(v.running) +
                ",\"address\":" + Number(v.address) + ",\"loop_start\":" + Number(v.loopStart) +
                ",\"loop_end\":" + Number(v.loopEnd) + ",\"backward\":" + Bool(v.backward) +
                ",\"looping\":" + Bool(v.looping) + ",\"bidirectional\":" + Bool(v.bidirectional) +
                ",\"sixteen_bit\":" + Bool(v.sixteenBit) + ",\"frequency_control\":" +
                std::to_string(v.frequencyControl) + ",\"pitch_hz\":" + Number(v.pitchHz) +
                ",\"volume\":" + std::to_string(v.volume) + ",\"ramp_target\":" + std::to_string(v.rampTarget) +
                ",\"ramp\":\"" + kRamps[static_cast<int>(v.ramp)] + "\",\"ramp_looping\":" + Bool(v.rampLooping) +
                ",\"pan\":" + std::to_string(v.pan) + "}";
    }
    int peakLeft = 0;
    int peakRight = 0;
    for (const machine::StereoSample& sample : c.output) {
        peakLeft = std::max(peakLeft, std::abs(int{sample.left}));
        peakRight = std::max(peakRight, std::abs(int{sample.right}));
    }
    return line + "],\"output\":{\"peak_left\":" + std::to_string(peakLeft) +
           ",\"peak_right\":" + std::to_string(peakRight) + "}}}\n";
}
// END INTERIM

struct Inspector {
    bool open = false;
    PageStates states{Run().scenes};
    bool runHasStates = false;  // the run in progress was made while the inspector was open
    // The line handed to the page last, and the frame it is of.
    std::optional<std::uint64_t> lineFrame;
    std::string line;
};

Inspector& TheInspector() {
    static Inspector inspector;
    return inspector;
}

// The state of the frame on the canvas, while it is kept.
const PageStates::Kept* ShownState() {
    const std::optional<std::uint64_t> shown = Run().frames.shownNumber();
    return shown ? TheInspector().states.find(*shown) : nullptr;
}

}  // namespace

void PageStates::stateAt(const machine::MachineState& state) {
    std::optional<Kept>& slot = kept_[state.frame % kKept];
    if (!slot) slot.emplace();
    // Assigned into the slot, so its vectors keep their room from frame to frame.
    slot->state = state;
    slot->scene = scenes_.current();
    slot->lastCall = lastCall_;
}

void PageStates::graphicsCalled(machine::MachineTime, std::string_view call) { lastCall_ = std::string(call); }

const PageStates::Kept* PageStates::find(std::uint64_t number) const {
    const std::optional<Kept>& slot = kept_[number % kKept];
    return slot && slot->state.frame == number ? &*slot : nullptr;
}

PageStates* StatesForRun() {
    Inspector& inspector = TheInspector();
    inspector.runHasStates = inspector.open;
    if (!inspector.open) return nullptr;
    inspector.states.restart();
    return &inspector.states;
}

}  // namespace host::web

namespace {

using host::web::PageRun;
using host::web::Run;
using host::web::TheInspector;

}  // namespace

extern "C" {

// Whether the page opens with the inspector (the parameter inspect).
EMSCRIPTEN_KEEPALIVE int intro_inspects() { return Run().parameters.inspect ? 1 : 0; }

// Opens or closes the inspector. Opened on a run made without it, the run is
// replayed to the frame shown (exactly, as a seek), which then has its state.
EMSCRIPTEN_KEEPALIVE void intro_set_inspecting(int open) {
    auto& inspector = TheInspector();
    inspector.open = open != 0;
    PageRun& run = Run();
    if (!inspector.open || inspector.runHasStates || !run.machine || run.ended) return;
    const std::optional<std::uint64_t> shown = run.frames.shownNumber();
    const machine::MachineTime start = machine::VgaDisplay::FrameMoment(shown.value_or(0));
    // Half a frame before the frame's start: the replay's first frame is that one.
    const machine::MachineTime halfFrame = machine::VgaDisplay::FrameMoment(1) / 2;
    run.controls.asked = host::SeekTarget{start > halfFrame ? start - halfFrame : 0};
}

// The state of the frame on the canvas as the command line's --state line,
// or null when it is not kept (the inspector was closed when it was made).
EMSCRIPTEN_KEEPALIVE const char* intro_inspector_state() {
    auto& inspector = TheInspector();
    const host::web::PageStates::Kept* kept = host::web::ShownState();
    if (!kept) return nullptr;
    if (inspector.lineFrame != kept->state.frame) {
        inspector.line = host::web::StateLine(*kept);
        inspector.lineFrame = kept->state.frame;
    }
    return inspector.line.c_str();
}

// The output the card mixed over the frame on the canvas: left and right
// 16-bit samples in turn, at the mixing rate; null when there is none.
EMSCRIPTEN_KEEPALIVE const machine::StereoSample* intro_inspector_output() {
    const host::web::PageStates::Kept* kept = host::web::ShownState();
    return kept && kept->state.card && !kept->state.card->output.empty() ? kept->state.card->output.data() : nullptr;
}
EMSCRIPTEN_KEEPALIVE int intro_inspector_output_samples() {
    const host::web::PageStates::Kept* kept = host::web::ShownState();
    return kept && kept->state.card ? static_cast<int>(kept->state.card->output.size()) : 0;
}

// The card's sample memory as its mixer reads it, or null without a run or a card.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* intro_card_memory() {
    machine::Gf1Card* card = Run().machine ? Run().machine->card() : nullptr;
    return card ? card->memory().bytes() : nullptr;
}
EMSCRIPTEN_KEEPALIVE int intro_card_memory_bytes() { return static_cast<int>(machine::Gf1Memory::kAddressMask + 1); }

}  // extern "C"

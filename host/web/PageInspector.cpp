#include "host/web/PageInspector.h"

#include <emscripten.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "host/common/InspectedStateBytes.h"
#include "host/web/PageRun.h"
#include "machine/Gf1Card.h"
#include "machine/VgaDisplay.h"

namespace host::web {
namespace {

struct Inspector {
    bool open = false;
    FrameStates states;
    bool runHasStates = false;  // the run in progress was made while the inspector was open
    // The state handed to the page last, as bytes, and the frame it is of.
    std::optional<std::uint64_t> stateFrame;
    std::vector<std::uint8_t> state;
};

Inspector& TheInspector() {
    static Inspector inspector;
    return inspector;
}

// The state of the frame on the canvas, while it is kept.
const InspectedState* ShownState() {
    const std::optional<std::uint64_t> shown = ThePageRun().frames.shownNumber();
    return shown ? TheInspector().states.find(*shown) : nullptr;
}

const std::uint8_t* CardMemory() {
    machine::Gf1Card* card = ThePageRun().machine ? ThePageRun().machine->card() : nullptr;
    return card ? card->memory().bytes() : nullptr;
}

}  // namespace

FrameStates* StatesForRun() {
    Inspector& inspector = TheInspector();
    inspector.runHasStates = inspector.open;
    if (!inspector.open) return nullptr;
    inspector.states.restart();
    return &inspector.states;
}

}  // namespace host::web

namespace {

using host::web::PageRun;
using host::web::TheInspector;
using host::web::ThePageRun;

}  // namespace

extern "C" {

// Whether the page opens with the inspector (the parameter inspect).
EMSCRIPTEN_KEEPALIVE int intro_inspects() { return ThePageRun().parameters.inspect ? 1 : 0; }

// Opens or closes the inspector. Opened on a run made without it, the run is
// replayed to the frame shown (exactly, as a seek), which then has its state.
EMSCRIPTEN_KEEPALIVE void intro_set_inspecting(int open) {
    auto& inspector = TheInspector();
    inspector.open = open != 0;
    PageRun& run = ThePageRun();
    if (!inspector.open || inspector.runHasStates || !run.machine || run.ended) return;
    const std::optional<std::uint64_t> shown = run.frames.shownNumber();
    const machine::MachineTime start = machine::VgaDisplay::FrameMoment(shown.value_or(0));
    // Half a frame before the frame's start: the replay's first frame is that one.
    const machine::MachineTime halfFrame = machine::VgaDisplay::FrameMoment(1) / 2;
    run.player.seekTo(host::SeekTarget{start > halfFrame ? start - halfFrame : 0});
}

// The state of the frame on the canvas as bytes (InspectedStateBytes), for the
// page's models module to compute its view from (PageModels), or null when it
// is not kept (the inspector was closed when it was made); its size in bytes.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* intro_inspector_state() {
    auto& inspector = TheInspector();
    const host::InspectedState* kept = host::web::ShownState();
    if (!kept) return nullptr;
    if (inspector.stateFrame != kept->state.frame) {
        host::WriteInspectedState(*kept, inspector.state);
        inspector.stateFrame = kept->state.frame;
    }
    return inspector.state.data();
}
EMSCRIPTEN_KEEPALIVE int intro_inspector_state_size() { return static_cast<int>(TheInspector().state.size()); }
// The card's memory as its mixer reads it (machine::Gf1Memory, 1 MiB), for the
// voices' waveforms; null without a card.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* intro_card_memory() { return host::web::CardMemory(); }

// The output the card mixed over the frame on the canvas: left and right
// 16-bit samples in turn, at the mixing rate; null when there is none. The
// page's tests read it to check the meters.
EMSCRIPTEN_KEEPALIVE const machine::StereoSample* intro_inspector_output() {
    const host::InspectedState* kept = host::web::ShownState();
    return kept && kept->state.card && !kept->state.card->output.empty() ? kept->state.card->output.data() : nullptr;
}
EMSCRIPTEN_KEEPALIVE int intro_inspector_output_samples() {
    const host::InspectedState* kept = host::web::ShownState();
    return kept && kept->state.card ? static_cast<int>(kept->state.card->output.size()) : 0;
}

// The voices the listener hears, a bit each, voice 0 the lowest (HeardVoices):
// the inspector's voices choose them; the run in progress mixes them from its
// next sample, and every run after it too.
EMSCRIPTEN_KEEPALIVE std::uint32_t intro_heard_voices() { return ThePageRun().player.heardVoices().voices(); }
EMSCRIPTEN_KEEPALIVE void intro_solo_voice(int voice) {
    ThePageRun().player.heardVoices().solo(voice);
    ThePageRun().player.heardVoicesSet();
}
EMSCRIPTEN_KEEPALIVE void intro_mute_voice(int voice) {
    ThePageRun().player.heardVoices().toggleMute(voice);
    ThePageRun().player.heardVoicesSet();
}
EMSCRIPTEN_KEEPALIVE void intro_hear_every_voice() {
    ThePageRun().player.heardVoices().hearEvery();
    ThePageRun().player.heardVoicesSet();
}

}  // extern "C"

#include "host/web/PageInspector.h"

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
    const std::optional<std::uint64_t> shown = ThePageRun().shownFrame();
    return shown ? TheInspector().states.find(*shown) : nullptr;
}

}  // namespace

FrameStates* StatesForRun() {
    Inspector& inspector = TheInspector();
    inspector.runHasStates = inspector.open;
    if (!inspector.open) return nullptr;
    inspector.states.restart();
    return &inspector.states;
}

void SetInspecting(bool open) {
    Inspector& inspector = TheInspector();
    inspector.open = open;
    PageRun& run = ThePageRun();
    if (!open || inspector.runHasStates || !run.running()) return;
    const machine::MachineTime start = machine::VgaDisplay::FrameMoment(run.shownFrame().value_or(0));
    // Half a frame before the frame's start: the replay's first frame is that one.
    const machine::MachineTime halfFrame = machine::VgaDisplay::FrameMoment(1) / 2;
    run.player().seekTo(SeekTarget{start > halfFrame ? start - halfFrame : 0});
}

std::span<const std::uint8_t> ShownStateBytes() {
    Inspector& inspector = TheInspector();
    const InspectedState* kept = ShownState();
    if (!kept) return {};
    if (inspector.stateFrame != kept->state.frame) {
        WriteInspectedState(*kept, inspector.state);
        inspector.stateFrame = kept->state.frame;
    }
    return inspector.state;
}

const std::uint8_t* CardMemory() {
    machine::Gf1Card* card = ThePageRun().machine() ? ThePageRun().machine()->card() : nullptr;
    return card ? card->memory().bytes() : nullptr;
}

std::span<const machine::StereoSample> ShownOutput() {
    const InspectedState* kept = ShownState();
    if (!kept || !kept->state.card) return {};
    return kept->state.card->output;
}

}  // namespace host::web

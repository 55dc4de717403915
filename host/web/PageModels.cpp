// The models that only the inspector and the monitor look need, in a module
// of their own (page-models.js and .wasm) that the page loads when either is
// first shown, so that a visit that shows neither does not download them.
// The inspector: the program hands over the state of the frame on the canvas
// as bytes (InspectedStateBytes) and the card's memory, and this computes the
// view both hosts draw (InspectorModel) and writes it as JSON for the page
// (InspectorViewJson). The monitor look: the model's kernels for a whole
// scale, so the shader draws with the same figures as the window and the
// recorder.

#include <emscripten.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/common/InspectedStateBytes.h"
#include "host/common/InspectorModel.h"
#include "host/common/InspectorViewJson.h"
#include "host/common/MonitorModel.h"
#include "machine/Gf1Memory.h"

namespace {

// The view's columns: the page's canvases are as wide.
constexpr host::InspectorLayout kLayout{.scopeColumns = 320, .waveformColumns = 320};

struct Models {
    std::vector<std::uint8_t> state;
    std::vector<std::uint8_t> cardMemory =
        std::vector<std::uint8_t>(machine::Gf1Memory::kBankBytes * machine::Gf1Memory::kBanks);
    std::string view;
    std::vector<float> kernels;
};

Models& TheModels() {
    static Models models;
    return models;
}

}  // namespace

extern "C" {

// Room for a state of `size` bytes, which the page copies there.
EMSCRIPTEN_KEEPALIVE std::uint8_t* inspector_state_room(int size) {
    TheModels().state.resize(static_cast<std::size_t>(size));
    return TheModels().state.data();
}
// Room for the card's memory (1 MiB), which the page copies there.
EMSCRIPTEN_KEEPALIVE std::uint8_t* inspector_card_memory_room() { return TheModels().cardMemory.data(); }

// The view of the state in its room as JSON, with the card's memory in its
// room when `withCardMemory`; null when the bytes hold no whole state.
EMSCRIPTEN_KEEPALIVE const char* inspector_view(int withCardMemory) {
    Models& models = TheModels();
    const std::optional<host::InspectedState> inspected = host::ReadInspectedState(models.state);
    if (!inspected) return nullptr;
    models.view.clear();
    host::AppendInspectorViewJson(
        models.view, host::Inspect(*inspected, withCardMemory ? models.cardMemory.data() : nullptr, kLayout));
    return models.view.c_str();
}

// The monitor look's kernels of `scale`, as floats: vertical (scale x 3),
// horizontal (scale x 5), the gain, the halo's 10 taps and share, the mask's
// level, the bulge, the corners' light and the tube's gamma.
EMSCRIPTEN_KEEPALIVE const float* monitor_kernels(int scale) {
    namespace monitor = host::monitor;
    const monitor::Kernels k = monitor::KernelsFor(scale);
    std::vector<float>& out = TheModels().kernels;
    out.clear();
    for (const auto& row : k.vertical) out.insert(out.end(), row.begin(), row.end());
    for (const auto& column : k.horizontal) out.insert(out.end(), column.begin(), column.end());
    out.push_back(k.gain);
    out.insert(out.end(), k.bloom.begin(), k.bloom.end());
    for (double figure :
         {monitor::kBloomShare, monitor::kMaskLevel, monitor::kBulge, monitor::kCornerLight, monitor::kTubeGamma})
        out.push_back(static_cast<float>(figure));
    return out.data();
}

}  // extern "C"

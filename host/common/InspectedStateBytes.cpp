#include "host/common/InspectedStateBytes.h"

#include <cstring>
#include <string>
#include <type_traits>

namespace host {
namespace {

// Every part of the state is plain data or a vector of it: one walk over the
// fields writes them and reads them back in the same order.
class Writer {
public:
    explicit Writer(std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}
    template <typename Plain>
    bool value(const Plain& plain) {
        static_assert(std::is_trivially_copyable_v<Plain>);
        return put(&plain, sizeof plain);
    }
    template <typename Plain>
    bool vector(const std::vector<Plain>& items) {
        static_assert(std::is_trivially_copyable_v<Plain>);
        return value(static_cast<std::uint32_t>(items.size())) && put(items.data(), items.size() * sizeof(Plain));
    }
    bool text(const std::string& text) {
        return value(static_cast<std::uint32_t>(text.size())) && put(text.data(), text.size());
    }

private:
    bool put(const void* data, std::size_t size) {
        const std::size_t at = bytes_.size();
        bytes_.resize(at + size);
        if (size) std::memcpy(bytes_.data() + at, data, size);
        return true;
    }
    std::vector<std::uint8_t>& bytes_;
};

class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    template <typename Plain>
    bool value(Plain& plain) {
        return take(&plain, sizeof plain);
    }
    template <typename Plain>
    bool vector(std::vector<Plain>& items) {
        std::uint32_t count = 0;
        if (!value(count) || count > bytes_.size() / sizeof(Plain)) return false;
        items.resize(count);
        return take(items.data(), count * sizeof(Plain));
    }
    bool text(std::string& text) {
        std::uint32_t size = 0;
        if (!value(size) || size > bytes_.size()) return false;
        text.resize(size);
        return take(text.data(), size);
    }

private:
    bool take(void* data, std::size_t size) {
        if (size > bytes_.size()) return false;
        if (size) std::memcpy(data, bytes_.data(), size);
        bytes_ = bytes_.subspan(size);
        return true;
    }
    std::span<const std::uint8_t> bytes_;
};

// `State` is InspectedState, const for the writer.
template <typename Io, typename State>
bool Walk(Io& io, State& inspected) {
    auto& state = inspected.state;
    auto& display = state.display;
    bool whole = io.text(inspected.scene) && io.text(inspected.lastCall) && io.value(state.frame) &&
                 io.value(state.time) && io.value(state.takenAt) && io.value(display.entries) &&
                 io.value(display.colours) && io.value(display.colourRegisters) && io.vector(display.writes) &&
                 io.value(display.graphicsCalls);
    bool hasCard = state.card.has_value();
    if (!whole || !io.value(hasCard)) return false;
    if (!hasCard) return true;
    if constexpr (!std::is_const_v<State>) state.card.emplace();
    auto& card = *state.card;
    whole = io.value(card.activeVoices) && io.value(card.mixingRateHz) && io.value(card.voices) &&
            io.value(card.portAccesses) && io.vector(card.output);
    for (auto& voice : card.voiceOutput) whole = whole && io.vector(voice);
    return whole;
}

}  // namespace

void WriteInspectedState(const InspectedState& inspected, std::vector<std::uint8_t>& bytes) {
    bytes.clear();
    Writer writer(bytes);
    Walk(writer, inspected);
}

std::optional<InspectedState> ReadInspectedState(std::span<const std::uint8_t> bytes) {
    InspectedState inspected;
    Reader reader(bytes);
    if (!Walk(reader, inspected)) return std::nullopt;
    return inspected;
}

}  // namespace host

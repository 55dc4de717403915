#include "host/common/FrameStateJson.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>

namespace host {
namespace {

// Appends JSON pieces to a line without a stream: numbers by std::to_chars.
class JsonAppender {
public:
    explicit JsonAppender(std::string& out) : out_(out) {}

    JsonAppender& raw(std::string_view text) {
        out_ += text;
        return *this;
    }
    template <typename Number>
    JsonAppender& number(Number value) {
        char digits[32];
        out_.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
        return *this;
    }
    JsonAppender& boolean(bool value) { return raw(value ? "true" : "false"); }
    JsonAppender& text(std::string_view value) {
        out_ += '"';
        for (const char c : value) {
            const auto byte = static_cast<unsigned char>(c);
            if (c == '"' || c == '\\') {
                out_ += '\\';
                out_ += c;
                continue;
            }
            if (byte >= 0x20 && byte < 0x7F) {
                out_ += c;
                continue;
            }
            static constexpr char kHex[] = "0123456789abcdef";
            const char escaped[] = {'\\', 'u', '0', '0', kHex[byte >> 4], kHex[byte & 0xF]};
            out_.append(escaped, sizeof escaped);
        }
        out_ += '"';
        return *this;
    }
    JsonAppender& textOrNull(std::optional<std::string_view> value) { return value ? text(*value) : raw("null"); }
    // "key": with the comma before it unless it opens an object.
    JsonAppender& key(std::string_view name, bool first = false) {
        if (!first) out_ += ',';
        out_ += '"';
        out_ += name;
        return raw("\":");
    }

private:
    std::string& out_;
};

void AppendColour(JsonAppender& json, machine::Rgb6 colour) {
    json.raw("[").number(colour.red).raw(",").number(colour.green).raw(",").number(colour.blue).raw("]");
}

void AppendDisplay(JsonAppender& json, const machine::DisplayState& display) {
    json.key("entries", true).raw("[");
    for (std::size_t e = 0; e < display.entries.size(); ++e) json.raw(e ? "," : "").number(display.entries[e]);
    json.raw("]").key("colours").raw("[");
    for (std::size_t e = 0; e < display.colours.size(); ++e) {
        if (e) json.raw(",");
        AppendColour(json, display.colours[e]);
    }
    json.raw("]").key("graphics_calls").number(display.graphicsCalls).key("writes").raw("[");
    for (std::size_t w = 0; w < display.writes.size(); ++w) {
        const machine::PaletteWrite& write = display.writes[w];
        const bool entry = write.kind == machine::PaletteWrite::Kind::PaletteEntry;
        json.raw(w ? ",{" : "{").key("time_ns", true).number(write.at);
        json.key("kind").raw(entry ? "\"entry\"" : "\"colour\"").key("index").number(write.index).key("value");
        if (entry)
            json.number(write.colourRegister);
        else
            AppendColour(json, write.colour);
        json.key("line");
        if (write.line)
            json.number(*write.line);
        else
            json.raw("null");
        json.raw("}");
    }
    json.raw("]");
}

std::string_view RampName(machine::RampState ramp) {
    switch (ramp) {
        case machine::RampState::Stopped: return "\"stopped\"";
        case machine::RampState::Rising: return "\"rising\"";
        case machine::RampState::Falling: return "\"falling\"";
    }
    return "\"stopped\"";
}

void AppendVoice(JsonAppender& json, std::size_t index, const machine::VoiceState& voice) {
    json.raw("{").key("voice", true).number(index).key("running").boolean(voice.running);
    json.key("address").number(voice.address).key("loop_start").number(voice.loopStart);
    json.key("loop_end").number(voice.loopEnd).key("backward").boolean(voice.backward);
    json.key("looping").boolean(voice.looping).key("bidirectional").boolean(voice.bidirectional);
    json.key("sixteen_bit").boolean(voice.sixteenBit).key("frequency_control").number(voice.frequencyControl);
    json.key("pitch_hz").number(voice.pitchHz).key("volume").number(voice.volume);
    json.key("ramp_target").number(voice.rampTarget).key("ramp").raw(RampName(voice.ramp));
    json.key("ramp_looping").boolean(voice.rampLooping).key("pan").number(voice.pan).raw("}");
}

// The largest magnitude of each channel's samples, 0 to 32768.
void AppendPeaks(JsonAppender& json, const std::vector<machine::StereoSample>& output) {
    int left = 0;
    int right = 0;
    for (const machine::StereoSample& sample : output) {
        left = std::max(left, std::abs(static_cast<int>(sample.left)));
        right = std::max(right, std::abs(static_cast<int>(sample.right)));
    }
    json.raw("{").key("peak_left", true).number(left).key("peak_right").number(right).raw("}");
}

void AppendCard(JsonAppender& json, const machine::CardState& card) {
    json.raw("{").key("active_voices", true).number(card.activeVoices);
    json.key("mixing_rate_hz").number(card.mixingRateHz).key("port_accesses").number(card.portAccesses);
    json.key("voices").raw("[");
    for (std::size_t v = 0; v < card.voices.size(); ++v) {
        if (v) json.raw(",");
        AppendVoice(json, v, card.voices[v]);
    }
    json.raw("]").key("output");
    AppendPeaks(json, card.output);
    json.raw("}");
}

}  // namespace

void AppendFrameStateJson(std::string& line, const machine::MachineState& state, const ProgramAtFrame& program) {
    JsonAppender json(line);
    json.raw("{").key("frame", true).number(state.frame).key("time_ns").number(state.time);
    json.key("scene").textOrNull(program.scene).key("last_call").textOrNull(program.lastCall);
    json.key("display").raw("{");
    AppendDisplay(json, state.display);
    json.raw("}").key("card");
    if (state.card)
        AppendCard(json, *state.card);
    else
        json.raw("null");
    json.raw("}\n");
}

}  // namespace host

#include "host/common/FrameStateJson.h"

#include <charconv>
#include <type_traits>
#include <version>

namespace host {
namespace {

// The shortest text that reads back to `value`.
char* AppendDouble(char* first, char* last, double value) {
#if defined(__cpp_lib_to_chars)
    return std::to_chars(first, last, value).ptr;
#else
    // This standard library (the web build's) has no std::to_chars for
    // doubles: the host has the shortest form.
    return ShortestDouble(first, last, value);
#endif
}

// Appends JSON pieces to a line without a stream: numbers by std::to_chars.
class JsonAppender {
public:
    explicit JsonAppender(std::string& out) : out_(out) {}

    // Text as it stands, such as a key with its punctuation: `,"name":`.
    JsonAppender& raw(std::string_view text) {
        out_ += text;
        return *this;
    }
    template <typename Number>
    JsonAppender& number(Number value) {
        char digits[32];
        char* end = nullptr;
        if constexpr (std::is_floating_point_v<Number>)
            end = AppendDouble(digits, digits + sizeof digits, value);
        else
            end = std::to_chars(digits, digits + sizeof digits, value).ptr;
        out_.append(digits, end);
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

private:
    std::string& out_;
};

void AppendColour(JsonAppender& json, machine::Rgb6 colour) {
    json.raw("[").number(colour.red).raw(",").number(colour.green).raw(",").number(colour.blue).raw("]");
}

void AppendDisplay(JsonAppender& json, const machine::DisplayState& display) {
    json.raw(R"("entries":)").raw("[");
    for (std::size_t e = 0; e < display.entries.size(); ++e) json.raw(e ? "," : "").number(display.entries[e]);
    json.raw("]").raw(R"(,"colours":)").raw("[");
    for (std::size_t e = 0; e < display.colours.size(); ++e) {
        if (e) json.raw(",");
        AppendColour(json, display.colours[e]);
    }
    json.raw("]").raw(R"(,"graphics_calls":)").number(display.graphicsCalls).raw(R"(,"writes":)").raw("[");
    for (std::size_t w = 0; w < display.writes.size(); ++w) {
        const machine::PaletteWrite& write = display.writes[w];
        const bool entry = write.kind == machine::PaletteWrite::Kind::PaletteEntry;
        json.raw(w ? ",{" : "{").raw(R"("time_ns":)").number(write.at);
        json.raw(R"(,"kind":)")
            .raw(entry ? "\"entry\"" : "\"colour\"")
            .raw(R"(,"index":)")
            .number(write.index)
            .raw(R"(,"value":)");
        if (entry)
            json.number(write.colourRegister);
        else
            AppendColour(json, write.colour);
        json.raw(R"(,"line":)");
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
    json.raw("{").raw(R"("voice":)").number(index).raw(R"(,"running":)").boolean(voice.running);
    json.raw(R"(,"address":)").number(voice.address).raw(R"(,"loop_start":)").number(voice.loopStart);
    json.raw(R"(,"loop_end":)").number(voice.loopEnd).raw(R"(,"backward":)").boolean(voice.backward);
    json.raw(R"(,"looping":)").boolean(voice.looping).raw(R"(,"bidirectional":)").boolean(voice.bidirectional);
    json.raw(R"(,"sixteen_bit":)")
        .boolean(voice.sixteenBit)
        .raw(R"(,"frequency_control":)")
        .number(voice.frequencyControl);
    json.raw(R"(,"pitch_hz":)").number(voice.pitchHz).raw(R"(,"volume":)").number(voice.volume);
    json.raw(R"(,"ramp_target":)").number(voice.rampTarget).raw(R"(,"ramp":)").raw(RampName(voice.ramp));
    json.raw(R"(,"ramp_looping":)").boolean(voice.rampLooping).raw(R"(,"pan":)").number(voice.pan).raw("}");
}

}  // namespace

void FrameStateJson::appendVoices(std::string& line, const machine::CardState& card) {
    for (std::size_t v = 0; v < card.voices.size(); ++v) {
        if (v) line += ',';
        std::string& text = voiceText_[v];
        if (text.empty() || !(card.voices[v] == voices_[v])) {
            text.clear();
            JsonAppender voice(text);
            AppendVoice(voice, v, card.voices[v]);
            voices_[v] = card.voices[v];
        }
        line += text;
    }
}

void FrameStateJson::append(std::string& line, const machine::MachineState& state, const ProgramAtFrame& program) {
    JsonAppender json(line);
    json.raw("{").raw(R"("frame":)").number(state.frame).raw(R"(,"time_ns":)").number(state.time);
    json.raw(R"(,"scene":)").textOrNull(program.scene).raw(R"(,"last_call":)").textOrNull(program.lastCall);
    json.raw(R"(,"display":)").raw("{");
    AppendDisplay(json, state.display);
    json.raw("}").raw(R"(,"card":)");
    if (state.card) {
        const machine::CardState& card = *state.card;
        json.raw("{").raw(R"("active_voices":)").number(card.activeVoices);
        json.raw(R"(,"mixing_rate_hz":)").number(card.mixingRateHz);
        json.raw(R"(,"port_accesses":)").number(card.portAccesses).raw(R"(,"voices":[)");
        appendVoices(line, card);
        json.raw("]}");
    } else {
        json.raw("null");
    }
    json.raw("}\n");
}

}  // namespace host

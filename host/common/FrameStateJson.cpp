#include "host/common/FrameStateJson.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "host/common/JsonWriter.h"

namespace host {
namespace {

using namespace std::string_view_literals;

// A number from 0 to 255 (a palette entry, a colour register, a level) at
// `at`, from a table: a palette's text is made again at every change of a colour.
char* AppendByte(char* at, std::uint8_t value) {
    // Each number's digits, and their count last.
    static constexpr auto kDigits = [] {
        std::array<std::array<char, 4>, 256> digits{};
        for (int n = 0; n < 256; ++n) {
            auto& text = digits[static_cast<std::size_t>(n)];
            const int count = n >= 100 ? 3 : n >= 10 ? 2 : 1;
            for (int d = count - 1, rest = n; d >= 0; --d, rest /= 10)
                text[static_cast<std::size_t>(d)] = static_cast<char>('0' + rest % 10);
            text[3] = static_cast<char>(count);
        }
        return digits;
    }();
    const std::array<char, 4>& text = kDigits[value];
    std::memcpy(at, text.data(), 3);  // whole, so the copy is one move; only the digits count
    return at + text[3];
}

// A colour's levels as [r,g,b] at `at`: at most 13 bytes.
char* AppendColour(char* at, machine::Rgb6 colour) {
    *at++ = '[';
    at = AppendByte(at, colour.red);
    *at++ = ',';
    at = AppendByte(at, colour.green);
    *at++ = ',';
    at = AppendByte(at, colour.blue);
    *at++ = ']';
    return at;
}

void AppendColour(JsonWriter& json, machine::Rgb6 colour) {
    char text[16];
    json.raw({text, static_cast<std::size_t>(AppendColour(text, colour) - text)});
}

void AppendWrites(JsonWriter& json, const std::vector<machine::PaletteWrite>& writes) {
    json.raw("[");
    for (std::size_t w = 0; w < writes.size(); ++w) {
        const machine::PaletteWrite& write = writes[w];
        json.raw(w ? ",{"sv : "{"sv).raw(R"("time_ns":)").number(write.at);
        if (write.kind == machine::PaletteWrite::Kind::PaletteEntry) {
            json.raw(R"(,"kind":"entry","index":)").number(write.index);
            json.raw(R"(,"register":)").number(write.colourRegister);
        } else {
            json.raw(R"(,"kind":"colour","index":)").number(write.index).raw(R"(,"levels":)");
            AppendColour(json, write.colour);
            json.raw(R"(,"entries":[)");
            bool first = true;
            for (int entry = 0; entry < machine::VgaDisplay::kPaletteEntries; ++entry) {
                if (!(write.selectedBy >> entry & 1)) continue;
                json.raw(first ? ""sv : ","sv).number(entry);
                first = false;
            }
            json.raw("]");
        }
        json.raw(R"(,"line":)");
        if (write.line)
            json.number(*write.line);
        else
            json.raw("null");
        json.raw("}");
    }
    json.raw("]");
}

// Whether a voice may differ from what it was. Most stand still, their
// bytes copied unchanged from line to line; bytes that differ may differ in
// padding only, and then the fields, compared one by one, give nothing.
bool MayDiffer(const machine::VoiceState& voice, const machine::VoiceState& was) {
    return std::memcmp(&voice, &was, sizeof voice) != 0;
}

std::string_view RampName(machine::RampState ramp) {
    switch (ramp) {
        case machine::RampState::Stopped: return "\"stopped\"";
        case machine::RampState::Rising: return "\"rising\"";
        case machine::RampState::Falling: return "\"falling\"";
    }
    return "\"stopped\"";
}

// A voice's fields, those that differ from `before` (all without it), as
// `"N":{...}` after `separator`; nothing when none differ.
bool AppendVoice(JsonWriter& json, std::size_t index, const machine::VoiceState& voice,
                 const machine::VoiceState* before, std::string_view separator) {
    bool opened = false;
    const auto key = [&](std::string_view name) {
        if (!opened) {
            json.raw(separator).raw("\"").number(index).raw("\":{");
            opened = true;
        } else {
            json.raw(",");
        }
        json.raw("\"").raw(name).raw("\":");
    };
    // Small, so that it inlines: most fields of a voice that moves are as they were.
    const auto field = [&](bool differs, std::string_view name) {
        if (before && !differs) return false;
        key(name);
        return true;
    };
    const machine::VoiceState& was = before ? *before : voice;
    if (field(voice.running != was.running, "running")) json.boolean(voice.running);
    if (field(voice.address != was.address, "address")) json.number(voice.address);
    if (field(voice.loopStart != was.loopStart, "loop_start")) json.number(voice.loopStart);
    if (field(voice.loopEnd != was.loopEnd, "loop_end")) json.number(voice.loopEnd);
    if (field(voice.backward != was.backward, "backward")) json.boolean(voice.backward);
    if (field(voice.looping != was.looping, "looping")) json.boolean(voice.looping);
    if (field(voice.bidirectional != was.bidirectional, "bidirectional")) json.boolean(voice.bidirectional);
    if (field(voice.sixteenBit != was.sixteenBit, "sixteen_bit")) json.boolean(voice.sixteenBit);
    if (field(voice.frequencyControl != was.frequencyControl, "frequency_control")) json.number(voice.frequencyControl);
    if (field(voice.pitchHz != was.pitchHz, "pitch_hz")) json.number(voice.pitchHz);
    if (field(voice.volume != was.volume, "volume")) json.number(voice.volume);
    if (field(voice.volume != was.volume, "volume_db")) json.decibels(VolumeDb(voice.volume));
    if (field(voice.rampTarget != was.rampTarget, "ramp_target")) json.number(voice.rampTarget);
    if (field(voice.ramp != was.ramp, "ramp")) json.raw(RampName(voice.ramp));
    if (field(voice.rampLooping != was.rampLooping, "ramp_looping")) json.boolean(voice.rampLooping);
    if (field(voice.pan != was.pan, "pan")) json.number(voice.pan);
    if (opened) json.raw("}");
    return opened;
}

}  // namespace

std::optional<double> VolumeDb(std::uint16_t volume) {
    if (volume == 0) return std::nullopt;
    // 2^E * (256 + M), E in bits 11-8 and M in bits 7-0, against full level 0xFFF.
    const double gain = std::ldexp(256.0 + (volume & 0xFF), (volume >> 8) & 0xF);
    return 20 * std::log10(gain / std::ldexp(511.0, 15));
}

void FrameStateJson::appendHeader(std::string& line, const machine::MachineState* first) {
    using machine::VgaDisplay;
    JsonWriter json(line);
    json.raw(R"({"schema":2,"profile":)");
    if (first) {
        const machine::TimeOfDay& time = first->machine.startTime;
        char clock[] = "00:00:00.00";
        for (const auto& [at, value] :
             {std::pair{0, time.hour}, {3, time.minute}, {6, time.second}, {9, time.hundredths}}) {
            clock[at] = static_cast<char>('0' + value / 10);
            clock[at + 1] = static_cast<char>('0' + value % 10);
        }
        json.text(first->machine.profile).raw(R"(,"palette_timing":)").text(first->machine.paletteTiming);
        json.raw(R"(,"time_of_day":)").text(clock);
        json.raw(R"(,"start_frame":)").number(VgaDisplay::FirstLineFrom(first->time) / VgaDisplay::kLinesPerFrame);
        json.raw(R"(,"start_ns":)").number(first->time);
    } else {
        json.raw(R"(null,"palette_timing":null,"time_of_day":null,"start_frame":null,"start_ns":null)");
    }
    json.raw(R"(,"lines_per_frame":)").number(VgaDisplay::kLinesPerFrame);
    json.raw(R"(,"visible_lines":)").number(VgaDisplay::kHeight);
    json.raw(R"(,"line_ns":)").number(32'000'000.0 / 1007);
    json.raw(R"(,"frame_ns":)").number(32'000'000.0 * VgaDisplay::kLinesPerFrame / 1007);
    json.raw(R"(,"state_line":)").number(VgaDisplay::kHeight - 1).raw(R"(,"dac":)");
    if (first) {
        json.raw("[");
        for (std::size_t r = 0; r < first->display.colourRegisters.size(); ++r) {
            if (r) json.raw(",");
            AppendColour(json, first->display.colourRegisters[r]);
        }
        json.raw("]");
    } else {
        json.raw("null");
    }
    json.raw("}\n");
}

void FrameStateJson::append(std::string& line, const machine::MachineState& state, const ProgramAtFrame& program) {
    const bool whole = !begun_ || state.frame % kWholeEvery == 0;
    begun_ = true;
    JsonWriter json(line);
    json.raw(R"({"frame":)").number(state.frame).raw(R"(,"time_ns":)").number(state.time);
    json.raw(R"(,"state_ns":)").number(state.takenAt).raw(R"(,"scene":)");
    if (!sceneMade_ || program.scene != scene_) {
        scene_ = program.scene;
        sceneText_.clear();
        JsonWriter(sceneText_).textOrNull(program.scene);
        sceneMade_ = true;
    }
    json.raw(sceneText_);
    if (whole || program.lastCall != lastCall_) {
        json.raw(R"(,"last_call":)").textOrNull(program.lastCall);
        if (program.lastCall)
            lastCall_.emplace(*program.lastCall);
        else
            lastCall_.reset();
    }
    json.raw(R"(,"display":{)");
    appendPalette(json, state.display);
    if (whole || state.display.graphicsCalls != graphicsCalls_)
        json.raw(R"(,"graphics_calls":)").number(state.display.graphicsCalls);
    graphicsCalls_ = state.display.graphicsCalls;
    json.raw(R"(,"writes":)");
    AppendWrites(json, state.display.writes);
    json.raw(R"(},"card":)");
    if (state.card)
        appendCard(json, *state.card, whole);
    else
        json.raw("null");
    json.raw("}\n");
}

void FrameStateJson::appendPalette(JsonWriter& json, const machine::DisplayState& display) {
    if (paletteText_.empty() || display.entries != paletteEntries_ || display.colours != paletteColours_) {
        paletteEntries_ = display.entries;
        paletteColours_ = display.colours;
        // Made in one piece, as it is again at every change of a colour.
        constexpr std::string_view kEntries = R"("entries":[)", kColours = R"(],"colours":[)";
        char text[kEntries.size() + kColours.size() + 16 * (4 + 14) + 1];
        char* at = std::copy(kEntries.begin(), kEntries.end(), text);
        for (std::size_t e = 0; e < display.entries.size(); ++e) {
            if (e) *at++ = ',';
            at = AppendByte(at, display.entries[e]);
        }
        at = std::copy(kColours.begin(), kColours.end(), at);
        for (std::size_t e = 0; e < display.colours.size(); ++e) {
            if (e) *at++ = ',';
            at = AppendColour(at, display.colours[e]);
        }
        *at++ = ']';
        paletteText_.assign(text, at);
    }
    json.raw(paletteText_);
}

void FrameStateJson::appendCard(JsonWriter& json, const machine::CardState& card, bool whole) {
    json.raw("{");
    if (whole || card.activeVoices != activeVoices_ || card.mixingRateHz != mixingRateHz_) {
        json.raw(R"("active_voices":)").number(card.activeVoices);
        json.raw(R"(,"mixing_rate_hz":)").number(card.mixingRateHz).raw(",");
        activeVoices_ = card.activeVoices;
        mixingRateHz_ = card.mixingRateHz;
    }
    json.raw(R"("port_accesses":)").number(card.portAccesses).raw(R"(,"voices":{)");
    bool any = false;
    for (std::size_t v = 0; v < card.voices.size(); ++v) {
        if (whole) {
            json.raw(v ? ","sv : ""sv);
            appendWholeVoice(json, v, card.voices[v]);
        } else if (MayDiffer(card.voices[v], voices_[v])) {
            any |= AppendVoice(json, v, card.voices[v], &voices_[v], any ? ","sv : ""sv);
        } else {
            continue;  // as it was
        }
        voices_[v] = card.voices[v];
    }
    json.raw("}}");
}

void FrameStateJson::appendWholeVoice(JsonWriter& json, std::size_t v, const machine::VoiceState& voice) {
    std::string& text = wholeVoiceTexts_[v];
    if (text.empty() || MayDiffer(voice, wholeVoices_[v])) {
        wholeVoices_[v] = voice;
        text.clear();
        JsonWriter into(text);
        AppendVoice(into, v, voice, nullptr, "");
    }
    json.raw(text);
}

void FrameStateJson::appendEnd(std::string& line, machine::MachineTime end,
                               const std::vector<machine::PaletteWrite>& writesAfter) {
    JsonWriter json(line);
    json.raw(R"({"end_ns":)").number(end).raw(R"(,"writes":)");
    AppendWrites(json, writesAfter);
    json.raw("}\n");
}

}  // namespace host

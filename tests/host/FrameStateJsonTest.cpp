// A frame's state as one JSON line: the exact text for a small state, the
// voices' fields in the schema's order and no mixed output, doubles that read back exactly and
// text escaped so any caption or call stays one valid line.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "host/common/FrameStateJson.h"

namespace {

// Each line by a serializer of its own, as if it were the run's first.
void AppendFrameStateJson(std::string& line, const machine::MachineState& state, const host::ProgramAtFrame& program) {
    host::FrameStateJson().append(line, state, program);
}

machine::MachineState SmallState() {
    machine::MachineState state;
    state.frame = 7;
    state.time = 116'783'333;
    for (std::size_t e = 0; e < 16; ++e) {
        state.display.entries[e] = static_cast<std::uint8_t>(e);
        state.display.colours[e] = {static_cast<std::uint8_t>(e), 0, 63};
    }
    state.display.graphicsCalls = 42;
    machine::PaletteWrite entry;
    entry.at = 117'000'000;
    entry.index = 1;
    entry.colourRegister = 9;
    entry.line = 6;
    machine::PaletteWrite colour;
    colour.at = 117'500'000;
    colour.kind = machine::PaletteWrite::Kind::ColourRegister;
    colour.index = 200;
    colour.colour = {1, 2, 3};
    state.display.writes = {entry, colour};
    return state;
}

TEST(FrameStateJson, WritesTheSchemasFieldsInOrderOnOneLine) {
    std::string line;
    AppendFrameStateJson(line, SmallState(), {.scene = "mirrored lines", .lastCall = "Line 1 2 3 4"});
    std::string expected = R"({"frame":7,"time_ns":116783333,"scene":"mirrored lines","last_call":"Line 1 2 3 4",)";
    expected += R"("display":{"entries":[0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15],"colours":[)";
    for (int e = 0; e < 16; ++e) expected += (e ? ",[" : "[") + std::to_string(e) + ",0,63]";
    expected += R"(],"graphics_calls":42,"writes":[)";
    expected += R"({"time_ns":117000000,"kind":"entry","index":1,"value":9,"line":6},)";
    expected += R"({"time_ns":117500000,"kind":"colour","index":200,"value":[1,2,3],"line":null}]},"card":null})";
    expected += "\n";
    EXPECT_EQ(line, expected);
}

TEST(FrameStateJson, TheCardHasAllVoicesAndNotItsOutput) {
    machine::MachineState state = SmallState();
    state.display.writes.clear();
    machine::CardState& card = state.card.emplace();
    card.activeVoices = 14;
    card.mixingRateHz = 44100;
    card.portAccesses = 12;
    machine::VoiceState& voice = card.voices[3];
    voice = {.running = true,
             .address = 1234.501953125,
             .loopStart = 1000,
             .loopEnd = 3000.5,
             .backward = true,
             .looping = true,
             .bidirectional = false,
             .sixteenBit = false,
             .frequencyControl = 1024,
             .pitchHz = 44100,
             .volume = 4095,
             .rampTarget = 256,
             .ramp = machine::RampState::Falling,
             .rampLooping = true,
             .pan = 12};
    std::string line;
    AppendFrameStateJson(line, state, {});
    // Whether the card mixed for the state changes nothing in the line.
    card.output = {{-32768, 5}, {100, -7}};
    std::string mixed;
    AppendFrameStateJson(mixed, state, {});
    EXPECT_EQ(mixed, line);
    EXPECT_NE(line.find(R"("scene":null,"last_call":null,)"), std::string::npos);
    EXPECT_NE(line.find(R"("card":{"active_voices":14,"mixing_rate_hz":44100,"port_accesses":12,"voices":[)"),
              std::string::npos);
    EXPECT_NE(line.find(R"({"voice":3,"running":true,"address":1234.501953125,"loop_start":1000,"loop_end":3000.5,)"
                        R"("backward":true,"looping":true,"bidirectional":false,"sixteen_bit":false,)"
                        R"("frequency_control":1024,"pitch_hz":44100,"volume":4095,"ramp_target":256,)"
                        R"("ramp":"falling","ramp_looping":true,"pan":12})"),
              std::string::npos);
    EXPECT_NE(line.find(R"({"voice":31,"running":false,)"), std::string::npos);
    EXPECT_TRUE(line.ends_with(R"("pan":7}]}}
)")) << line.substr(line.size() - 40);
    EXPECT_EQ(line.find('\n'), line.size() - 1);
}

TEST(FrameStateJson, ALineAfterOthersIsTheLineOfItsStateAlone) {
    machine::MachineState state;
    state.card.emplace();
    host::FrameStateJson serializer;
    std::string line;
    for (int frame = 0; frame < 4; ++frame) {
        state.frame = frame;
        // Voice 3 moves each frame, voice 9 stops at frame 2, the others stand still.
        state.card->voices[3].address = 100.5 + frame;
        state.card->voices[9].running = frame < 2;
        line.clear();
        serializer.append(line, state, {});
        std::string alone;
        AppendFrameStateJson(alone, state, {});
        EXPECT_EQ(line, alone) << frame;
    }
}

TEST(FrameStateJson, DoublesReadBackExactly) {
    const double values[] = {38587.5 * 750 / 512, 617400.0 / 32, 0.1 + 0.2, 1048575.998046875, 1e-9};
    for (const double value : values) {
        machine::MachineState state;
        machine::CardState& card = state.card.emplace();
        card.voices[0].pitchHz = value;
        std::string line;
        AppendFrameStateJson(line, state, {});
        const std::string key = R"("pitch_hz":)";
        const std::size_t at = line.find(key) + key.size();
        EXPECT_EQ(std::strtod(line.c_str() + at, nullptr), value) << line.substr(at, 30);
    }
}

TEST(FrameStateJson, EscapesTextToStayOneValidLine) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {R"(caption "don't ask!")", R"("caption \"don't ask!\"")"},
        {R"(OutTextXY 1 2 "a\x0ab")", R"("OutTextXY 1 2 \"a\\x0ab\"")"},
        {"tab\there", R"("tab\u0009here")"},
        {"\x7f\xe9", R"("\u007f\u00e9")"},
    };
    for (const auto& [text, json] : cases) {
        std::string line;
        AppendFrameStateJson(line, {}, {.scene = text, .lastCall = std::nullopt});
        EXPECT_NE(line.find(R"("scene":)" + std::string(json) + R"(,"last_call":null)"), std::string::npos) << line;
    }
}

// Text longer than the serializer's buffer, with escapes on either side of
// its boundaries, comes through whole and in order.
TEST(FrameStateJson, LongTextComesThroughWhole) {
    std::string text;
    std::string json = "\"";
    for (int i = 0; i < 3000; ++i) {
        const bool quote = i % 7 == 0;
        text += quote ? '"' : static_cast<char>('a' + i % 26);
        json += quote ? std::string("\\\"") : std::string(1, text.back());
    }
    text += std::string(5000, 'z');
    json += std::string(5000, 'z') + "\"";
    std::string line;
    AppendFrameStateJson(line, {}, {.scene = std::nullopt, .lastCall = text});
    EXPECT_NE(line.find(R"("last_call":)" + json + R"(,"display":)"), std::string::npos);
}

}  // namespace

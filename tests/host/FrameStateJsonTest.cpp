// The state file's lines: the exact text of a small frame's, the voices'
// fields in the schema's order and no mixed output, only what changed after
// the first line and a whole line every second, the header and the end,
// doubles that read back exactly and always have a fraction, and text
// escaped so any caption or call stays one valid line.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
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
    state.takenAt = 132'004'782;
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
    colour.selectedBy = 0b1000'0000'0000'0101;
    state.display.writes = {entry, colour};
    return state;
}

TEST(FrameStateJson, WritesTheSchemasFieldsInOrderOnOneLine) {
    std::string line;
    AppendFrameStateJson(line, SmallState(), {.scene = "mirrored lines", .lastCall = "Line 1 2 3 4"});
    std::string expected =
        R"({"frame":7,"time_ns":116783333,"state_ns":132004782,"scene":"mirrored lines","last_call":"Line 1 2 3 4",)";
    expected += R"("display":{"entries":[0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15],"colours":[)";
    for (int e = 0; e < 16; ++e) expected += (e ? ",[" : "[") + std::to_string(e) + ",0,63]";
    expected += R"(],"graphics_calls":42,"writes":[)";
    expected += R"({"time_ns":117000000,"kind":"entry","index":1,"register":9,"line":6},)";
    expected +=
        R"({"time_ns":117500000,"kind":"colour","index":200,"levels":[1,2,3],"entries":[0,2,15],"line":null}]},)";
    expected += R"("card":null})";
    expected += "\n";
    EXPECT_EQ(line, expected);
}

TEST(FrameStateJson, TheFirstLineHasEveryVoiceWholeAndNotTheCardsOutput) {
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
    EXPECT_NE(line.find(R"("card":{"active_voices":14,"mixing_rate_hz":44100.0,"port_accesses":12,"voices":{"0":{)"),
              std::string::npos);
    EXPECT_NE(line.find(R"("3":{"running":true,"address":1234.501953125,"loop_start":1000.0,"loop_end":3000.5,)"
                        R"("backward":true,"looping":true,"bidirectional":false,"sixteen_bit":false,)"
                        R"("frequency_control":1024,"pitch_hz":44100.0,"volume":4095,"volume_db":0.00,)"
                        R"("ramp_target":256,"ramp":"falling","ramp_looping":true,"pan":12})"),
              std::string::npos);
    EXPECT_NE(line.find(R"("31":{"running":false,"address":0.0,)"), std::string::npos);
    EXPECT_NE(line.find(R"("volume":0,"volume_db":null,)"), std::string::npos) << "volume 0 is silence";
    EXPECT_TRUE(line.ends_with(R"("pan":7}}}}
)")) << line.substr(line.size() - 40);
    EXPECT_EQ(line.find('\n'), line.size() - 1);
}

// The lines of a run, by one serializer: after the first, a line gives the
// voices' fields, the card's count and rate, the last call and the count of
// calls only where they changed, and every 60th frame's line is whole.
TEST(FrameStateJson, ALaterLineListsOnlyWhatChangedAndAWholeLineEverySecond) {
    machine::MachineState state;
    state.card.emplace();
    host::FrameStateJson serializer;
    std::map<std::uint64_t, std::string> lines, voices;  // each frame's line and its "voices" object
    for (std::uint64_t frame = 0; frame <= 61; ++frame) {
        state.frame = frame;
        // Voice 3 moves each frame, voice 9 stops at frame 2 and its volume falls at 61; the others stand still.
        state.card->voices[3].address = 100.5 + static_cast<double>(frame);
        state.card->voices[9].running = frame < 2;
        state.card->voices[9].volume = frame < 61 ? 0xEFF : 0x0FF;
        // The card goes to 16 voices at frame 2; a call at frame 2 and one of the same text at 3.
        state.card->activeVoices = frame < 2 ? 14 : 16;
        state.card->mixingRateHz = 617400.0 / state.card->activeVoices;
        state.display.graphicsCalls = frame < 2 ? 0 : frame < 3 ? 1 : 2;
        const std::optional<std::string_view> call =
            frame < 2 ? std::nullopt : std::optional<std::string_view>("SetRGBPalette 1 2 3 4");
        std::string& line = lines[frame];
        serializer.append(line, state, {.scene = "spoke wheels", .lastCall = call});
        const std::size_t at = line.find(R"("voices":)") + 9;
        voices[frame] = line.substr(at, line.size() - at - 3);
    }
    EXPECT_EQ(voices[1], R"({"3":{"address":101.5}})");
    EXPECT_EQ(voices[2], R"({"3":{"address":102.5},"9":{"running":false}})");
    EXPECT_EQ(voices[61], R"({"3":{"address":161.5},"9":{"volume":255,"volume_db":-90.31}})");
    EXPECT_NE(lines[1].find(R"("state_ns":0,"scene":"spoke wheels","display":{"entries":)"), std::string::npos);
    EXPECT_NE(lines[1].find(R"("writes":[]},"card":{"port_accesses":0,"voices":)"), std::string::npos) << lines[1];
    EXPECT_NE(lines[2].find(R"("scene":"spoke wheels","last_call":"SetRGBPalette 1 2 3 4","display":)"),
              std::string::npos);
    EXPECT_NE(lines[2].find(R"("graphics_calls":1,"writes":)"), std::string::npos);
    EXPECT_NE(lines[2].find(R"("card":{"active_voices":16,"mixing_rate_hz":38587.5,"port_accesses":)"),
              std::string::npos);
    EXPECT_EQ(lines[3].find("last_call"), std::string::npos) << "the same text as the call before";
    EXPECT_NE(lines[3].find(R"("graphics_calls":2,)"), std::string::npos);
    EXPECT_EQ(lines[4].find("graphics_calls"), std::string::npos);
    EXPECT_EQ(lines[4].find("active_voices"), std::string::npos);
    for (const std::uint64_t whole : {0, 60}) {
        SCOPED_TRACE(whole);
        EXPECT_NE(lines[whole].find(R"("last_call":)"), std::string::npos);
        EXPECT_NE(lines[whole].find(R"("graphics_calls":)"), std::string::npos);
        EXPECT_NE(lines[whole].find(R"("card":{"active_voices":)"), std::string::npos);
        EXPECT_NE(voices[whole].find(R"("0":{"running":false,)"), std::string::npos);
        EXPECT_NE(voices[whole].find(R"("9":{"running":)"), std::string::npos);
        EXPECT_NE(voices[whole].find(R"("31":{"running":false,)"), std::string::npos);
    }
    EXPECT_NE(lines[0].find(R"("last_call":null,)"), std::string::npos);
    EXPECT_NE(voices[60].find(R"("3":{"running":false,"address":160.5,)"), std::string::npos) << "not the first's";
}

// Every line gives the scene, which one serializer writes from text it
// keeps while the scene lasts.
TEST(FrameStateJson, EachLineGivesItsOwnScene) {
    const std::string again = "spoke wheels";  // the same text held elsewhere
    const std::pair<std::optional<std::string_view>, std::string_view> scenes[] = {
        {std::nullopt, "null"},
        {"start-up", R"("start-up")"},
        {"spoke wheels", R"("spoke wheels")"},
        {again, R"("spoke wheels")"},
        {std::nullopt, "null"},
        {"say \"hi\"", R"("say \"hi\"")"},
        {"", R"("")"},
    };
    host::FrameStateJson serializer;
    for (const auto& [scene, json] : scenes) {
        std::string line;
        serializer.append(line, {}, {.scene = scene, .lastCall = std::nullopt});
        EXPECT_NE(line.find(R"("scene":)" + std::string(json) + R"(,)"), std::string::npos) << line;
    }
}

TEST(FrameStateJson, TheHeaderSaysWhatTheRunIsAndTheEndListsTheWritesNoFrameShows) {
    machine::MachineState state;
    state.machine = {.profile = "286", .paletteTiming = "immediate", .startTime = {12, 3, 4, 56}};
    state.frame = 0;
    state.time = machine::VgaDisplay::FrameMoment(250);
    state.display.colourRegisters[255] = {1, 2, 3};
    std::string header;
    host::FrameStateJson::appendHeader(header, &state);
    EXPECT_TRUE(header.starts_with(R"({"schema":2,"profile":"286","palette_timing":"immediate",)"
                                   R"("time_of_day":"12:03:04.56","start_frame":250,"start_ns":4170804369,)"
                                   R"("lines_per_frame":525,"visible_lines":480,"line_ns":31777.5571)"))
        << header.substr(0, 300);
    EXPECT_NE(header.find(R"("state_line":479,"dac":[[0,0,0],)"), std::string::npos);
    EXPECT_TRUE(header.ends_with(",[1,2,3]]}\n"));
    std::string none;
    host::FrameStateJson::appendHeader(none, nullptr);
    EXPECT_TRUE(none.starts_with(R"({"schema":2,"profile":null,)")) << none;
    EXPECT_TRUE(none.ends_with(R"("dac":null})"
                               "\n"));

    machine::PaletteWrite last;
    last.at = 47'129'000'001;
    last.kind = machine::PaletteWrite::Kind::ColourRegister;
    last.index = 63;
    last.colour = {50, 50, 50};
    std::string end;
    host::FrameStateJson::appendEnd(end, 47'130'000'000, {last});
    EXPECT_EQ(end, R"({"end_ns":47130000000,"writes":[{"time_ns":47129000001,"kind":"colour","index":63,)"
                   R"("levels":[50,50,50],"entries":[],"line":null}]})"
                   "\n");
}

TEST(FrameStateJson, VolumeInDbOfTheCardsFullLevel) {
    EXPECT_EQ(host::VolumeDb(0), std::nullopt) << "silence";
    EXPECT_DOUBLE_EQ(*host::VolumeDb(0xFFF), 0);
    EXPECT_NEAR(*host::VolumeDb(0xEFF), -6.0206, 1e-4) << "half the level";
    EXPECT_NEAR(*host::VolumeDb(0x0FF), -90.31, 1e-2);
}

TEST(FrameStateJson, DoublesReadBackExactly) {
    const double values[] = {38587.5 * 750 / 512, 617400.0 / 32, 0.1 + 0.2, 1048575.998046875, 1e-9, 100000, 0};
    for (const double value : values) {
        machine::MachineState state;
        machine::CardState& card = state.card.emplace();
        card.voices[0].pitchHz = value;
        std::string line;
        AppendFrameStateJson(line, state, {});
        const std::string key = R"("pitch_hz":)";
        const std::size_t at = line.find(key) + key.size();
        EXPECT_EQ(std::strtod(line.c_str() + at, nullptr), value) << line.substr(at, 30);
        EXPECT_LT(line.find('.', at), line.find(',', at)) << "a fraction, always: " << line.substr(at, 30);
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

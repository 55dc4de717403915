// The inspector's model, which both hosts draw: the swatches and which the
// frame changed, the beam marks, the meters' peaks with their one floor and
// colours, a voice's place along its bar and its sample's columns, and the
// same view as JSON for the page, computed there from the state as bytes.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "host/common/InspectedStateBytes.h"
#include "host/common/InspectorModel.h"
#include "host/common/InspectorViewJson.h"
#include <nlohmann/json.hpp>

namespace {

using host::MeterLevel;

host::InspectedState AFrame() {
    host::InspectedState inspected;
    machine::MachineState& state = inspected.state;
    state.frame = 12;
    state.time = 200'000'000;
    for (std::uint8_t e = 0; e < 16; ++e) {
        state.display.entries[e] = e;
        state.display.colours[e] = {e, 0, 63};
    }
    state.display.entries[5] = 40;
    machine::PaletteWrite entry, colour, inBlank;
    entry.index = 3;
    entry.colourRegister = 3;
    entry.line = 120;
    colour.kind = machine::PaletteWrite::Kind::ColourRegister;
    colour.index = 40;  // entry 5 selects it
    colour.line = 7;
    inBlank.kind = machine::PaletteWrite::Kind::ColourRegister;
    inBlank.index = 200;  // no entry selects it
    state.display.writes = {entry, colour, inBlank};
    inspected.scene = "spoke wheels";
    machine::CardState& card = state.card.emplace();
    card.activeVoices = 16;
    card.mixingRateHz = 38587.5;
    // Left at half scale (-6.02 dB), right silent.
    for (int i = 0; i < 640; ++i) card.output.push_back({static_cast<std::int16_t>(i == 100 ? -16384 : 0), 0});
    machine::VoiceState& voice = card.voices[1];
    voice.running = true;
    voice.address = 150;
    voice.loopStart = 100;
    voice.loopEnd = 299;
    voice.volume = 0xEFF;
    voice.rampTarget = 0;
    card.voices[2].address = 5;  // not running: not shown
    // Voice 1's own output, panned right: its scope shows the louder side.
    card.voiceOutput[1].assign(640, {0, 0});
    card.voiceOutput[1][639] = {100, -9000};
    return inspected;
}

TEST(InspectorModel, SwatchesBeamMarksAndTheirCounts) {
    const host::InspectorView view = host::Inspect(AFrame(), nullptr, {});
    EXPECT_EQ(view.frame, 12u);
    EXPECT_EQ(view.scene, "spoke wheels");
    for (std::size_t e = 0; e < 16; ++e) {
        SCOPED_TRACE(e);
        EXPECT_EQ(view.swatches[e].changed, e == 3 || e == 5) << "the entry written, or the register it selects";
        EXPECT_EQ(view.swatches[e].rgb, machine::VgaDisplay::ToRgb888(AFrame().state.display.colours[e]));
    }
    EXPECT_EQ(view.swatches[5].colourRegister, 40);
    EXPECT_EQ(view.writes, 3u);
    EXPECT_EQ(view.writesInBlank, 1u);
    EXPECT_EQ(view.beamMarks, (std::vector<int>{120, 7})) << "in the order made";
}

TEST(InspectorModel, MetersHaveOneFloorAndTheirLevelsColour) {
    const host::InspectorView view = host::Inspect(AFrame(), nullptr, {.scopeColumns = 64, .waveformColumns = 10});
    ASSERT_TRUE(view.card);
    EXPECT_NEAR(view.card->output[0].peakDb, -6.02, 0.01);
    EXPECT_EQ(view.card->output[1].peakDb, host::kPeakFloorDb) << "silence";
    EXPECT_EQ(host::PeakDb(1), 20 * std::log10(1 / 32768.0));
    const std::pair<double, MeterLevel> levels[] = {{-96, MeterLevel::Low},   {-17, MeterLevel::Low},
                                                    {-6.01, MeterLevel::Low}, {-6, MeterLevel::High},
                                                    {-1, MeterLevel::High},   {-0.99, MeterLevel::Over}};
    for (const auto& [db, level] : levels) EXPECT_EQ(host::MeterLevelOf(db), level) << db;
    // The scope's columns: 640 samples in 64, the loud one in column 10.
    const host::Columns& scope = view.card->output[0].scope;
    ASSERT_EQ(scope.lowest.size(), 64u);
    EXPECT_EQ(scope.lowest[10], -16384);
    EXPECT_EQ(scope.highest[10], 0);
    EXPECT_EQ(scope.lowest[11], 0);
}

TEST(InspectorModel, AVoiceLiesAlongItsBarOverItsSample) {
    std::vector<std::uint8_t> memory(1 << 20, 0);
    for (int a = 100; a < 300; ++a) memory[a] = static_cast<std::uint8_t>(a < 200 ? 64 : -64);
    const host::InspectorView view = host::Inspect(AFrame(), memory.data(), {.scopeColumns = 8, .waveformColumns = 4});
    ASSERT_EQ(view.card->voices.size(), 1u);
    const host::InspectorView::Voice& voice = view.card->voices[0];
    EXPECT_EQ(voice.number, 1);
    EXPECT_NEAR(*voice.volumeDb, -6.02, 0.01);
    EXPECT_FALSE(voice.rampTargetDb) << "volume 0 is silence";
    // The bar covers the loop [100, 300): the voice a quarter along, the bounds at either end.
    EXPECT_EQ(voice.first, 100);
    EXPECT_EQ(voice.last, 300);
    EXPECT_DOUBLE_EQ(voice.place, 0.25);
    EXPECT_DOUBLE_EQ(voice.loopFrom, 0);
    EXPECT_DOUBLE_EQ(voice.loopTo, 199.0 / 200);
    ASSERT_EQ(voice.waveform.highest.size(), 4u);
    EXPECT_GT(voice.waveform.highest[0], 0);
    EXPECT_LT(voice.waveform.lowest[3], 0);
    ASSERT_EQ(voice.scope.lowest.size(), 8u) << "as many columns as the output's scope";
    EXPECT_EQ(voice.scope.lowest[7], -9000);
    EXPECT_EQ(voice.scope.highest[6], 0);
}

TEST(InspectorModel, ThePageGetsTheSameViewAsJson) {
    std::vector<std::uint8_t> memory(1 << 20, 0);
    const host::InspectorView view = host::Inspect(AFrame(), memory.data(), {.scopeColumns = 8, .waveformColumns = 4});
    std::string text;
    host::AppendInspectorViewJson(text, view);
    const nlohmann::json json = nlohmann::json::parse(text);
    EXPECT_EQ(json["frame"], 12);
    EXPECT_EQ(json["beam_marks"], nlohmann::json::array({120, 7}));
    EXPECT_EQ(json["writes_in_blank"], 1);
    EXPECT_EQ(json["swatches"][5]["register"], 40);
    EXPECT_EQ(json["swatches"][5]["changed"], true);
    EXPECT_EQ(json["swatches"][15]["rgb"], view.swatches[15].rgb);
    EXPECT_EQ(json["card"]["output"][0]["level"], "low") << "-6.02 dB";
    EXPECT_EQ(json["card"]["output"][1]["peak_db"], -96.0);
    EXPECT_EQ(json["card"]["output"][0]["scope"]["lowest"].size(), 8u);
    EXPECT_EQ(json["card"]["voices"][0]["voice"], 1);
    EXPECT_EQ(json["card"]["voices"][0]["place"], 0.25);
    EXPECT_TRUE(json["card"]["voices"][0]["ramp_target_db"].is_null());
    EXPECT_EQ(json["card"]["voices"][0]["volume_db"], *view.card->voices[0].volumeDb);
}

// The page's models compute the view from the state the program hands over
// as bytes: read back, it gives the same view, with a card and without; bytes
// cut short hold no state.
TEST(InspectorModel, TheStateAsBytesGivesTheSameView) {
    std::vector<std::uint8_t> memory(1 << 20, 0);
    for (std::size_t i = 0; i < memory.size(); ++i) memory[i] = static_cast<std::uint8_t>(i * 7);
    const auto json = [&](const host::InspectedState& inspected) {
        std::string text;
        host::AppendInspectorViewJson(text, host::Inspect(inspected, memory.data(), {}));
        return text;
    };
    host::InspectedState withoutCard = AFrame();
    withoutCard.state.card.reset();
    withoutCard.lastCall = "SetPalette(3, 3)";
    for (const host::InspectedState& inspected : {AFrame(), withoutCard}) {
        std::vector<std::uint8_t> bytes;
        host::WriteInspectedState(inspected, bytes);
        const std::optional<host::InspectedState> read = host::ReadInspectedState(bytes);
        ASSERT_TRUE(read);
        EXPECT_EQ(json(*read), json(inspected));
        EXPECT_EQ(read->state.display.colourRegisters, inspected.state.display.colourRegisters);
        EXPECT_EQ(read->state.takenAt, inspected.state.takenAt);
        for (const std::size_t cut : {std::size_t{0}, bytes.size() / 2, bytes.size() - 1})
            EXPECT_FALSE(host::ReadInspectedState(std::span(bytes).first(cut))) << cut << " of " << bytes.size();
    }
}

}  // namespace

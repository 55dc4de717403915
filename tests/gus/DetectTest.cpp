// Finding the card, sizing its memory and resetting it.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "DriverOnBus.h"
#include "gus/Gus.h"

namespace gus_test {
namespace {

// Every probe writes 0x55 to its candidate's memory data port once, and
// nothing else writes 0x55 there: the bases probed, in order.
std::vector<std::uint16_t> ProbedBases(const std::vector<Access>& log) {
    std::vector<std::uint16_t> bases;
    for (const Access& a : log)
        if (a.kind == machine::PortAccess::Out8 && a.value == 0x55) bases.push_back(a.port - 0x107);
    return bases;
}

TEST(CardProbe, HoldsRunsAndTestsTwoBytesOfMemoryAtTheCandidatePort) {
    DriverOnBus bus(0x240);
    gus::GusBase = 0;
    EXPECT_TRUE(gus::GusProbe(0x240));
    EXPECT_EQ(gus::GusBase, 0x240);
    const auto reg8 = [](std::uint8_t reg, std::uint8_t value) {
        return std::vector<Access>{Out8(0x343, reg), Out8(0x345, value)};
    };
    const auto point = [&](std::uint16_t low) {
        return Sequence({{Out8(0x343, 0x43), Out16(0x344, low)}, reg8(0x44, 0)});
    };
    EXPECT_EQ(bus.newAccesses(), Sequence({reg8(0x4C, 0),
                                           Delay(),
                                           Delay(),
                                           reg8(0x4C, 1),
                                           Delay(),
                                           Delay(),
                                           point(0x000),
                                           {Out8(0x347, 0xAA)},
                                           point(0x100),
                                           {Out8(0x347, 0x55)},
                                           point(0x000),
                                           {In8(0x347, 0xAA)}}));
    EXPECT_EQ(gus::SelectedVoice, 0xFF);

    // Where nothing answers the probe fails and GusBase keeps its value.
    EXPECT_FALSE(gus::GusProbe(0x250));
    EXPECT_EQ(gus::GusBase, 0x240);
}

TEST(CardProbe, FailsOnADeviceThatOnlyEchoesTheLastByte) {
    DriverOnBus bus(0x220);
    bus.card.echoesLastByte = true;
    gus::GusDetect();
    EXPECT_FALSE(gus::GusFound);
    EXPECT_EQ(gus::GusBase, 0);
    EXPECT_EQ(ProbedBases(bus.newAccesses()).size(), 7u);
}

struct DetectionCase {
    const char* what;
    std::optional<std::string> ultrasnd;
    std::optional<std::uint16_t> cardAt;
    std::vector<std::uint16_t> probed;
    std::string envAfterwards;
};

const std::vector<DetectionCase> kDetectionCases{
    {"unset, card at the default port", std::nullopt, 0x220, {0x220}, ""},
    {"naming the card's port", "240,1,5,1,5", 0x240, {0x240}, "240,1,5,1,5"},
    {"with blanks before it", "  250", 0x250, {0x250}, "250"},
    {"cut to 20 characters, leaving 24",
     std::string(18, ' ') + "240",
     0x240,
     {0x220, 0x210, 0x220, 0x230, 0x240},
     "24"},
    {"above 0x260", "2A0", 0x220, {0x220}, "2A0"},
    {"not a multiple of 0x10", "215", 0x220, {0x220}, "215"},
    {"too short and too small", "26", 0x220, {0x220}, "26"},
    {"not hexadecimal", "2G0", 0x220, {0x220}, "2G0"},
    {"set but empty", "", 0x230, {0x220, 0x210, 0x220, 0x230}, ""},
    {"only blanks", "    ", 0x220, {0x220}, ""},
    {"naming a port without a card, the scan finds it", "260", 0x210, {0x260, 0x220, 0x210}, "260"},
    {"no card at all", std::nullopt, std::nullopt, {0x220, 0x210, 0x220, 0x230, 0x240, 0x250, 0x260}, ""},
};

TEST(CardDetection, ProbesTheNamedPortThenTheDefaultThenScans) {
    for (const DetectionCase& c : kDetectionCases) {
        SCOPED_TRACE(c.what);
        Environment environment;
        if (c.ultrasnd) environment.emplace_back("ULTRASND", *c.ultrasnd);
        DriverOnBus bus(c.cardAt, environment);
        gus::GusDetect();
        const std::vector<Access> log = bus.newAccesses();
        EXPECT_EQ(ProbedBases(log), c.probed);
        EXPECT_EQ(gus::GusBase, c.cardAt.value_or(0));
        EXPECT_EQ(gus::GusFound, c.cardAt.has_value());
        EXPECT_EQ(gus::GusEnv.text(), c.envAfterwards);
        // Sizing and reset follow only a found card: the reset ends with 7 to register 0x4C.
        const Access lastAccess = log.back();
        if (c.cardAt) {
            EXPECT_EQ(gus::GusMemoryKB, 1024);
            EXPECT_EQ(gus::GusVoices, 16);
            EXPECT_EQ(lastAccess, Out8(*c.cardAt + 0x105, 7));
        } else {
            EXPECT_EQ(gus::GusMemoryKB, 0);
            EXPECT_EQ(gus::GusVoices, 0);
            EXPECT_EQ(lastAccess, In8(0x260 + 0x107, 0xFF));  // the last probe's read
        }
    }
}

TEST(CardSizing, FindsEachMemorySizeWritingOnlyTheBanksItTests) {
    using Writes = std::vector<std::pair<std::uint32_t, std::uint8_t>>;
    struct Case {
        std::uint32_t kib;
        Writes written;
    };
    for (const Case& c : {Case{256, {{0x40000, 0xAA}}}, Case{512, {{0x40000, 0xAA}, {0x80000, 0xAA}}},
                          Case{768, {{0x40000, 0xAA}, {0x80000, 0xAA}, {0xC0000, 0xAA}}},
                          Case{1024, {{0x40000, 0xAA}, {0x80000, 0xAA}, {0xC0000, 0xAA}}}}) {
        SCOPED_TRACE(c.kib);
        DriverOnBus bus;
        bus.card.memoryBytes = c.kib * 1024;
        EXPECT_EQ(gus::GusMemorySize(), c.kib);
        EXPECT_EQ(bus.card.memoryWrites, c.written);
    }
}

std::vector<Access> ResetSequence(std::uint8_t activeVoicesValue) {
    const auto status = Sequence({Read8(0x41, 0), Read8(0x49, 0), Read8(0x8F, 0)});
    std::vector<Access> stopEveryVoice;
    for (std::uint8_t voice = 0; voice < 32; ++voice)
        stopEveryVoice = Sequence({stopEveryVoice, {Out8(kVoiceSelect, voice)}, Reg8(0x00, 3), Reg8(0x0D, 3)});
    return Sequence({Reg8(0x4C, 0),
                     Delay(),
                     Delay(),
                     Reg8(0x4C, 1),
                     Delay(),
                     Delay(),
                     Reg8(0x41, 0),
                     Reg8(0x45, 0),
                     Reg8(0x49, 0),
                     Reg8(0x0E, activeVoicesValue),
                     {In8(kIrqStatus, 0xFF)},
                     status,
                     stopEveryVoice,
                     status,
                     Reg8(0x4C, 7)});
}

// Voice counts outside 1 to 32 are clamped into it.
TEST(CardReset, StopsEveryVoiceAndSetsTheActiveVoicesAndTheirDivisor) {
    struct Case {
        std::uint8_t voices, activeVoicesValue, voicesAfterwards;
        std::uint16_t divisor;
    };
    for (const Case& c : {Case{16, 0xCF, 16, 37}, Case{14, 0xCD, 14, 43}, Case{32, 0xDF, 32, 18}, Case{1, 0xC0, 1, 592},
                          Case{0, 0xC0, 1, 592}, Case{33, 0xDF, 32, 18}, Case{255, 0xDF, 32, 18}}) {
        SCOPED_TRACE(static_cast<int>(c.voices));
        DriverOnBus bus;
        gus::GusSetPan(2, 0);
        bus.newAccesses();
        gus::GusReset(c.voices);
        EXPECT_EQ(bus.newAccesses(), ResetSequence(c.activeVoicesValue));
        EXPECT_EQ(gus::GusVoices, c.voicesAfterwards);
        EXPECT_EQ(gus::FreqDivisor, c.divisor);
        EXPECT_EQ(gus::SelectedVoice, 0xFF);
    }
}

}  // namespace
}  // namespace gus_test

// Card memory through the memory address registers and the memory data port.
#include <gtest/gtest.h>

#include "DriverOnBus.h"
#include "gus/Gus.h"

namespace gus_test {
namespace {

TEST(CardMemory, PokeAndPeekSetTheWholeAddressForEveryByte) {
    DriverOnBus bus;
    gus::GusPoke(0x12345, 0x7E);
    EXPECT_EQ(bus.newAccesses(),
              (std::vector<Access>{Out8(kRegisterSelect, 0x43), Out16(kDataLow, 0x2345), Out8(kRegisterSelect, 0x44),
                                   Out8(kDataHigh, 0x01), Out8(kDramData, 0x7E)}));
    EXPECT_EQ(gus::GusPeek(0x12345), 0x7E);
    EXPECT_EQ(bus.newAccesses(),
              (std::vector<Access>{Out8(kRegisterSelect, 0x43), Out16(kDataLow, 0x2345), Out8(kRegisterSelect, 0x44),
                                   Out8(kDataHigh, 0x01), In8(kDramData, 0x7E)}));
    EXPECT_EQ(gus::SelectedVoice, 0xFF);  // memory access selects no voice
}

struct WordCase {
    const char* what;
    gus::CardAddress address;
    gus::CardAddress second;  // where the high byte lands
    std::vector<Access> stepToSecond;
};

// Between the two bytes only register 0x43 is rewritten, unless the low 16
// bits of the address carry into the bank register.
const std::vector<WordCase> kWordCases{
    {"inside a bank", 0x40000, 0x40001, {Out8(kRegisterSelect, 0x43), Out16(kDataLow, 0x0001)}},
    {"across a 64 KiB bank",
     0x1FFFF,
     0x20000,
     {Out8(kRegisterSelect, 0x43), Out16(kDataLow, 0x0000), Out8(kRegisterSelect, 0x44), Out8(kDataHigh, 0x02)}},
    {"at the top of memory, wrapping to 0",
     0xFFFFF,
     0x00000,
     {Out8(kRegisterSelect, 0x43), Out16(kDataLow, 0x0000), Out8(kRegisterSelect, 0x44), Out8(kDataHigh, 0x00)}},
};

TEST(CardMemory, WordFormsPutTheLowByteFirstAndReachTheNextByte) {
    for (const WordCase& c : kWordCases) {
        SCOPED_TRACE(c.what);
        DriverOnBus bus;
        const auto pointAtFirst = Sequence({Reg16(0x43, c.address & 0xFFFF), Reg8(0x44, (c.address >> 16) & 0xFF)});

        gus::GusPokeWord(c.address, 0x1234);
        EXPECT_EQ(bus.newAccesses(),
                  Sequence({pointAtFirst, {Out8(kDramData, 0x34)}, c.stepToSecond, {Out8(kDramData, 0x12)}}));
        EXPECT_EQ(bus.card.memory[c.address], 0x34);
        EXPECT_EQ(bus.card.memory[c.second], 0x12);

        EXPECT_EQ(gus::GusPeekWord(c.address), 0x1234);
        EXPECT_EQ(bus.newAccesses(),
                  Sequence({pointAtFirst, {In8(kDramData, 0x34)}, c.stepToSecond, {In8(kDramData, 0x12)}}));
    }
}

// The card has 20 address lines: an address above 0xFFFFF is masked to them
// and never reaches register 0x44 with bits above 19.
TEST(CardMemory, AddressesAboveTheCardsMemoryAreMaskedToIt) {
    DriverOnBus bus;
    gus::GusPoke(0x1234567, 0x5A);
    EXPECT_EQ(bus.newAccesses(), Sequence({Reg16(0x43, 0x4567), Reg8(0x44, 0x03), {Out8(kDramData, 0x5A)}}));
    EXPECT_EQ(bus.card.memory[0x34567], 0x5A);
    EXPECT_EQ(gus::GusPeek(0xF34567), 0x5A);
}

}  // namespace
}  // namespace gus_test

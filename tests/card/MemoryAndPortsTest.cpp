// On-board memory through the DRAM registers and port, which ports answer,
// and the registers that only store what is written.

#include <gtest/gtest.h>

#include "CardRig.h"
#include "platform/Ports.h"

namespace card_test {
namespace {

constexpr std::uint32_t kBankBytes = 0x40000;

TEST(CardMemory, EachSizeKeepsItsBanksAndAbsentBanksReadFFWithoutAliasing) {
    for (std::uint32_t sizeKiB : {256u, 512u, 768u, 1024u}) {
        SCOPED_TRACE(sizeKiB);
        CardRig rig(sizeKiB);
        // The same offset in every bank, bank 0 first: a write that aliased would overwrite it.
        for (std::uint32_t bank = 0; bank < 4; ++bank)
            rig.poke(bank * kBankBytes + 0x1234, static_cast<std::uint8_t>(0xA0 + bank));
        rig.poke(kBankBytes - 1, 0x5C);  // the top byte of bank 0
        for (std::uint32_t bank = 0; bank < 4; ++bank) {
            const bool present = bank < sizeKiB / 256;
            EXPECT_EQ(rig.peek(bank * kBankBytes + 0x1234), present ? 0xA0 + bank : 0xFF) << "bank " << bank;
            EXPECT_EQ(rig.peek(bank * kBankBytes + 0x4321), present ? 0x00 : 0xFF) << "unwritten, bank " << bank;
        }
        EXPECT_EQ(rig.peek(kBankBytes - 1), 0x5C);
    }
}

TEST(CardMemory, AddressBitsAbove19AreIgnored) {
    CardRig rig;
    rig.write16(0x43, 0xBEEF);
    rig.write8(0x44, 0xF5);  // bits 7-4 set above address bits 19-16
    platform::PortOut8(CardRig::kBase + 0x107, 0x77);
    EXPECT_EQ(rig.peek(0x5BEEF), 0x77);
    rig.poke(0xFFFFF, 0x11);
    EXPECT_EQ(rig.peek(0xFFFFF), 0x11);
    EXPECT_EQ(rig.peek(0x0), 0x00);
}

TEST(CardPorts, OnlyTheCardsPortsAnswer) {
    CardRig rig(1024, 0x240);
    struct Row {
        std::uint16_t port;
        std::uint8_t reads;
    };
    const Row rows[] = {
        {0x240 + 6, 0x00},      // interrupt status: none pending
        {0x240 + 0x107, 0x00},  // memory byte 0
        {0x240 + 0x100, 0xFF}, {0x240 + 0x101, 0xFF}, {0x240 + 0x106, 0xFF}, {0x240 + 0x108, 0xFF},
        {0x240 + 0, 0xFF},     {0x240 + 7, 0xFF},     {0x220 + 6, 0xFF},     {0x220 + 0x107, 0xFF},
    };
    for (const Row& row : rows) EXPECT_EQ(platform::PortIn8(row.port), row.reads) << std::hex << row.port;
}

TEST(CardPorts, AMachineWithoutCardHasNothingAtTheCardsPorts) {
    CardRig rig(1024, std::nullopt);
    EXPECT_EQ(rig.machine().card(), nullptr);
    EXPECT_EQ(platform::PortIn8(CardRig::kBase + 6), 0xFF);
    rig.poke(0, 0xAA);
    EXPECT_EQ(rig.peek(0), 0xFF);
}

TEST(CardRegisters, StoredRegistersReadBackAndInterruptSourceReadsZero) {
    CardRig rig;
    rig.run();
    for (std::uint8_t reg : {0x41, 0x45, 0x49}) {
        rig.write8(reg, 0x5A);
        EXPECT_EQ(rig.read8(reg), 0x5A) << std::hex << int(reg);
    }
    EXPECT_EQ(rig.read8(0x8F), 0x00);
    EXPECT_EQ(rig.read8(0x4C), 0x00);  // the reset register has no read form
}

TEST(CardRegisters, WordRegistersTakeOneWordOrEitherByteAndVoicesKeepTheirOwn) {
    CardRig rig;
    rig.select(3);
    rig.write16(0x01, 0x1234);  // one 16-bit access
    rig.select(4);
    platform::PortOut8(CardRig::kBase + 0x103, 0x01);
    platform::PortOut8(CardRig::kBase + 0x104, 0x78);  // low byte, then high byte
    platform::PortOut8(CardRig::kBase + 0x105, 0x56);
    EXPECT_EQ(rig.read16(0x81), 0x5678);
    platform::PortOut8(CardRig::kBase + 0x103, 0x01);
    platform::PortOut8(CardRig::kBase + 0x105, 0x9A);  // the high byte alone keeps the low byte
    EXPECT_EQ(rig.read16(0x81), 0x9A78);
    platform::PortOut8(CardRig::kBase + 0x103, 0x81);
    EXPECT_EQ(platform::PortIn8(CardRig::kBase + 0x104), 0x78);
    rig.select(3);
    EXPECT_EQ(rig.read16(0x81), 0x1234);
    // An 8-bit register: its value on the data-high port, also through a word access.
    rig.write8(0x0C, 9);
    EXPECT_EQ(rig.read8(0x8C), 9);
    EXPECT_EQ(rig.read16(0x8C), 0x0900);
    rig.write16(0x0C, 0x0B00);
    EXPECT_EQ(rig.read8(0x8C), 0x0B);
}

TEST(CardRegisters, AddressPairsReadBackAsWrittenWithTheirFraction) {
    CardRig rig;
    rig.select(7);
    rig.writeAddress(0x0A, 0xFFFFF, 0x1FF);
    EXPECT_EQ(rig.read16(0x8A), 0x1FFF);
    EXPECT_EQ(rig.read16(0x8B), 0xFFFF);
    rig.writeAddress(0x02, 0x40000);
    rig.writeAddress(0x04, 1);
    EXPECT_EQ(rig.read16(0x82), 0x0800);
    EXPECT_EQ(rig.read16(0x83), 0x0000);
    EXPECT_EQ(rig.read16(0x84), 0x0000);
    EXPECT_EQ(rig.read16(0x85), 0x0200);
}

}  // namespace
}  // namespace card_test

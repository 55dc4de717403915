// Voice and volume-ramp operations: the registers they reach through the
// voice-select cache, and the values they put there.
#include <gtest/gtest.h>

#include <functional>

#include "DriverOnBus.h"
#include "gus/Gus.h"

namespace gus_test {
namespace {

// Keeps the voice numbers in the order they were selected. An operation that finds its voice
// already in the cache leaves no entry, so the list shows just the cache misses.
std::vector<std::uint16_t> VoiceSelections(const std::vector<Access>& log) {
    std::vector<std::uint16_t> voices;
    for (const Access& a : log)
        if (a.port == kVoiceSelect) voices.push_back(a.value);
    return voices;
}

// The cache holds a single voice: the second call on voice 3 is a hit, but going to 4 and back
// costs two more selections.
TEST(VoiceSelectCache, SelectsAVoiceOnlyWhenItChanges) {
    DriverOnBus bus;
    gus::GusSetPan(3, 1);
    gus::GusSetVolume(3, 2);
    gus::GusSetPan(4, 3);
    gus::GusSetFrequency(3, 4);
    EXPECT_EQ(VoiceSelections(bus.newAccesses()), (std::vector<std::uint16_t>{3, 4, 3}));
    EXPECT_EQ(gus::SelectedVoice, 3);

    // The reset selects every voice straight, the last being 31, but forgets
    // the selection, so the next operation selects its voice afresh.
    gus::GusReset(16);
    // Drops the accesses of the reset, so that the next check sees those of the two pans alone.
    bus.newAccesses();
    gus::GusSetPan(31, 0);
    gus::GusSetPan(31, 0);
    EXPECT_EQ(VoiceSelections(bus.newAccesses()), (std::vector<std::uint16_t>{31}));
}

// A voice number above 31 is masked to the card's 32 voices (37 is voice 5),
// so it never selects a voice the card does not have and shares its cache entry.
TEST(VoiceSelectCache, MasksVoiceNumbersAbove31) {
    // 37 and 5 both mask to 5, so the second call needs no selection; 0xFF masks to 31.
    DriverOnBus bus;
    gus::GusSetPan(37, 1);
    gus::GusSetPan(5, 2);
    gus::GusSetPan(0xFF, 3);
    EXPECT_EQ(VoiceSelections(bus.newAccesses()), (std::vector<std::uint16_t>{5, 31}));
}

// One row of the table below. The operation has to act on voice 5, since the test expects that
// selection ahead of afterSelection. controlReads scripts what the card answers when the operation
// reads a control register before changing it.
struct VoiceCase {
    const char* what;
    std::function<void()> operation;  // on voice 5, from a fresh selection
    std::uint16_t divisor;            // FreqDivisor at the call
    std::map<std::uint8_t, std::uint16_t> controlReads;
    std::vector<Access> afterSelection;
};

// How the expected values arise: volumes shift left by 4, so 0x1FFF becomes 0xFFF0 in 16 bits.
// Frequencies divide by the divisor and drop the remainder: 8200 / 37 gives 221. An address is cut
// to 20 bits, then bits 7 and up go to the first register of a pair and the low seven, shifted
// left by 9, to the second: 0x1000 gives 0x0020 and 0, while 1 gives 0 and 0x0200. Mode changes
// keep the other bits: 0xFF with mode 0x10 keeps 0x83 and gives 0x93. Ramp scale 5 keeps 1, so
// 0x40 | 10 is 0x4A.
const std::vector<VoiceCase> kVoiceCases{
    {"pan", [] { gus::GusSetPan(5, 15); }, 37, {}, Reg8(0x0C, 15)},
    {"volume 0xEFF", [] { gus::GusSetVolume(5, 0xEFF); }, 37, {}, Reg16(0x09, 0xEFF0)},
    {"volume 0x1FFF loses its top bits", [] { gus::GusSetVolume(5, 0x1FFF); }, 37, {}, Reg16(0x09, 0xFFF0)},
    {"8200 Hz with 16 voices", [] { gus::GusSetFrequency(5, 8200); }, 37, {}, Reg16(0x01, 221)},
    {"8200 Hz with 32 voices", [] { gus::GusSetFrequency(5, 8200); }, 18, {}, Reg16(0x01, 455)},
    {"65535 Hz with 32 voices", [] { gus::GusSetFrequency(5, 65535); }, 18, {}, Reg16(0x01, 3640)},
    {"0 Hz", [] { gus::GusSetFrequency(5, 0); }, 37, {}, Reg16(0x01, 0)},
    {"loop mode on a stopped voice stays stopped",
     [] { gus::GusSetVoiceMode(5, 8); },
     37,
     {{0x80, 0x01}},
     Sequence({Read8(0x80, 0x01), Reg8(0x00, 0x09)})},
    {"voice mode replaces bits 2 to 6 only",
     [] { gus::GusSetVoiceMode(5, 0x10); },
     37,
     {{0x80, 0xFF}},
     Sequence({Read8(0x80, 0xFF), Reg8(0x00, 0x93)})},
    {"start", [] { gus::GusStartVoice(5); }, 37, {{0x80, 0x0B}}, Sequence({Read8(0x80, 0x0B), Reg8(0x00, 0x08)})},
    {"stop", [] { gus::GusStopVoice(5); }, 37, {{0x80, 0x08}}, Sequence({Read8(0x80, 0x08), Reg8(0x00, 0x0B)})},
    {"addresses 1, 1, 0x1000",
     [] { gus::GusSetVoiceAddresses(5, 1, 1, 0x1000); },
     37,
     {},
     Sequence({Reg16(0x0A, 0x0000), Reg16(0x0B, 0x0200), Reg16(0x02, 0x0000), Reg16(0x03, 0x0200), Reg16(0x04, 0x0020),
               Reg16(0x05, 0x0000)})},
    {"addresses 0, 0x40000, 0xFFFFF and one above the card's memory",
     [] { gus::GusSetVoiceAddresses(5, 0, 0x40000, 0x1FFFFF); },
     37,
     {},
     Sequence({Reg16(0x0A, 0x0000), Reg16(0x0B, 0x0000), Reg16(0x02, 0x0800), Reg16(0x03, 0x0000), Reg16(0x04, 0x1FFF),
               Reg16(0x05, 0xFE00)})},
    {"ramp rate scale 2 rate 10", [] { gus::GusSetRampRate(5, 2, 10); }, 37, {}, Reg8(0x06, 0x8A)},
    {"ramp rate scale 5 keeps two scale bits", [] { gus::GusSetRampRate(5, 5, 10); }, 37, {}, Reg8(0x06, 0x4A)},
    {"ramp range, start before end",
     [] { gus::GusSetRampRange(5, 0x100, 0xFFF); },
     37,
     {},
     Sequence({Reg8(0x07, 0x10), Reg8(0x08, 0xFF)})},
    {"ramp mode replaces bits 3, 4 and 6 only",
     [] { gus::GusSetRampMode(5, 0x40); },
     37,
     {{0x8D, 0x3F}},
     Sequence({Read8(0x8D, 0x3F), Reg8(0x0D, 0x67)})},
    {"ramp start", [] { gus::GusStartRamp(5); }, 37, {{0x8D, 0x0B}}, Sequence({Read8(0x8D, 0x0B), Reg8(0x0D, 0x08)})},
    {"ramp stop", [] { gus::GusStopRamp(5); }, 37, {{0x8D, 0x08}}, Sequence({Read8(0x8D, 0x08), Reg8(0x0D, 0x0B)})},
};

// Runs every row twice on one bus, which covers both a cache miss and a hit for each operation.
TEST(VoiceOperations, WriteTheirRegistersAfterOneSelection) {
    for (const VoiceCase& c : kVoiceCases) {
        SCOPED_TRACE(c.what);
        DriverOnBus bus;
        // A global of the driver, so each row sets its own value instead of taking over that of
        // the row before.
        gus::FreqDivisor = c.divisor;
        bus.card.registerReads = c.controlReads;
        c.operation();
        EXPECT_EQ(bus.newAccesses(), Sequence({{Out8(kVoiceSelect, 5)}, c.afterSelection}));
        // Again on the same voice: the same registers, no selection.
        c.operation();
        // The sequence can be equal because the card's answers come from the script: what the
        // first run wrote to a control register does not change what the second run reads back.
        EXPECT_EQ(bus.newAccesses(), c.afterSelection);
    }
}

// The position is the low 13 bits of the high register shifted left by 7, joined with the low
// register shifted right by 9. 0x0800 gives 0x40000; the pair 0x0001 and 0x01FF gives 0x80, as the
// nine low bits are fraction. Two reads of 0xFFFF give 0xFFFFF, so the three top bits of the high
// register must be masked off.
TEST(VoiceOperations, PositionReadsTheHighRegisterFirstAndDropsTheFraction) {
    struct Case {
        std::uint16_t high, low;
        gus::CardAddress position;
    };
    for (const Case& c : {Case{0x0800, 0x0000, 0x40000}, Case{0x0000, 0x0200, 1}, Case{0xFFFF, 0xFFFF, 0xFFFFF},
                          Case{0x0001, 0x01FF, 0x80}}) {
        DriverOnBus bus;
        bus.card.registerReads = {{0x8A, c.high}, {0x8B, c.low}};
        EXPECT_EQ(gus::GusVoicePosition(7), c.position) << std::hex << c.high << " " << c.low;
        // Compares the whole log, so swapping the two reads or adding another access fails even
        // when the position comes out right.
        EXPECT_EQ(bus.newAccesses(),
                  (std::vector<Access>{Out8(kVoiceSelect, 7), Out8(kRegisterSelect, 0x8A), In16(kDataLow, c.high),
                                       Out8(kRegisterSelect, 0x8B), In16(kDataLow, c.low)}));
    }
}

}  // namespace
}  // namespace gus_test

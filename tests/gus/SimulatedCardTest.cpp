// The driver against the machine's simulated card: detection, sizing and
// memory round trips as a real card would answer them.
#include <gtest/gtest.h>

#include "gus/Gus.h"
#include "machine/Machine.h"
#include "machine/RamDisk.h"
#include "platform/MachineBinding.h"
#include "platform/Wait.h"

namespace gus_test {
namespace {

// Puts a whole simulated PC behind the driver for as long as the object lives. The driver's own
// state is in namespace variables, so the constructor resets it once the machine is bound;
// otherwise a card found by an earlier case would still count as found.
class DriverOnSimulatedCard {
public:
    DriverOnSimulatedCard(std::uint32_t memoryKiB, std::uint16_t base, const std::string& ultrasnd)
        : machine_(ConfigWith(memoryKiB, base, ultrasnd), drive_, {}), binding_(machine_) {
        gus::GusSetInitialState();
    }

private:
    static machine::MachineConfig ConfigWith(std::uint32_t memoryKiB, std::uint16_t base, const std::string& ultrasnd) {
        machine::MachineConfig config;
        config.cardPort = base;
        config.cardMemoryKiB = memoryKiB;
        if (!ultrasnd.empty()) config.environment = {{"ULTRASND", ultrasnd}};
        return config;
    }

    // The order matters: machine_ is built on drive_ and binding_ on machine_, and destruction
    // runs the other way, so the binding goes first.
    machine::RamDisk drive_;
    machine::Machine machine_;
    platform::MachineBinding binding_;
};

TEST(DriverOnSimulatedCard, DetectsAndSizesEachMemorySize) {
    struct Case {
        std::uint32_t kib;
        std::uint16_t base;
        const char* ultrasnd;
    };
    // The two ULTRASND values name the same port as their base, in hexadecimal, one of them after
    // leading blanks.
    for (const Case& c :
         {Case{256, 0x220, ""}, Case{512, 0x240, "240,1,1,5,5"}, Case{768, 0x260, ""}, Case{1024, 0x210, "  210"}}) {
        SCOPED_TRACE(c.kib);
        DriverOnSimulatedCard pc(c.kib, c.base, c.ultrasnd);
        gus::GusDetect();
        EXPECT_TRUE(gus::GusFound);
        EXPECT_EQ(gus::GusBase, c.base);
        EXPECT_EQ(gus::GusMemoryKB, c.kib);
        EXPECT_EQ(gus::GusVoices, 16);
        // Every byte present reads back; the word forms reach across a 64 KiB bank.
        const gus::CardAddress top = c.kib * 1024 - 1;
        gus::GusPoke(top, 0x5A);
        EXPECT_EQ(gus::GusPeek(top), 0x5A);
        // 0x2FFFF is the last byte of its bank, so the low byte 0xEF lands there and 0xBE opens
        // the next bank at 0x30000. Both exist even on the smallest card, which ends at 0x3FFFF.
        gus::GusPokeWord(0x2FFFF, 0xBEEF);
        EXPECT_EQ(gus::GusPeek(0x2FFFF), 0xEF);
        EXPECT_EQ(gus::GusPeek(0x30000), 0xBE);
        EXPECT_EQ(gus::GusPeekWord(0x2FFFF), 0xBEEF);
    }
}

TEST(DriverOnSimulatedCard, AStartedVoiceMovesThroughItsLoopAndAStoppedOneStays) {
    DriverOnSimulatedCard pc(1024, 0x220, "");
    gus::GusDetect();
    ASSERT_TRUE(gus::GusFound);
    gus::GusSetVoiceMode(3, gus::kVoiceModeLoop);
    gus::GusSetFrequency(3, 8200);
    gus::GusSetVoiceAddresses(3, 0x1000, 0x1000, 0x1FFF);
    // Setting the addresses also moves the stopped voice to its first address.
    EXPECT_EQ(gus::GusVoicePosition(3), 0x1000u);
    gus::GusStartVoice(3);
    platform::WaitMilliseconds(100);  // about 829 samples at 8290 Hz
    const gus::CardAddress playing = gus::GusVoicePosition(3);
    // 0x1000 + 829 is 4925, well short of the loop end at 8191, so the voice has not wrapped yet.
    EXPECT_NEAR(static_cast<double>(playing), 0x1000 + 829, 3);
    gus::GusStopVoice(3);
    platform::WaitMilliseconds(100);
    // Exact, without a tolerance: a stopped voice may not move by even one sample.
    EXPECT_EQ(gus::GusVoicePosition(3), playing);
}

}  // namespace
}  // namespace gus_test

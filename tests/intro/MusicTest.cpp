// The background music: what StartMusic and StopMusic do at the card's ports,
// what reaches the card's memory and output, and how file errors end the run.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <initializer_list>

#include "IntroRun.h"
#include "ScriptedDisk.h"
#include "gus/Gus.h"
#include "intro/Music.h"
#include "platform/Wait.h"

namespace intro_test {
namespace {

using machine::PortAccess;

// The kind indexes kNames, so the names must stand in the order of PortAccess's enumerators. %02X
// sets only a minimum width: a byte prints as 0x00, a word in full, as in "out16 0x324 0xEFF0".
std::string Text(PortAccess kind, std::uint16_t port, std::uint16_t value) {
    static const char* const kNames[] = {"out8", "out16", "in8", "in16"};
    char text[32];
    std::snprintf(text, sizeof text, "%s 0x%03X 0x%02X", kNames[static_cast<int>(kind)], port, value);
    return text;
}
std::string Text(const PortEvent& e) { return Text(e.kind, e.port, e.value); }

using Lines = std::vector<std::string>;
// Flattens the pieces in the order given, so an expected sequence can be built from nested steps
// and still compare access by access.
Lines Join(std::initializer_list<Lines> pieces) {
    Lines all;
    for (const Lines& piece : pieces) all.insert(all.end(), piece.begin(), piece.end());
    return all;
}

// The card at 0x220.
Lines Select(std::uint8_t voice) { return {Text(PortAccess::Out8, 0x322, voice)}; }
// An 8-bit register takes its number at 0x323 and its value at 0x325; the 16-bit form below puts
// the value at 0x324 instead.
Lines Reg8(std::uint8_t reg, std::uint8_t value) {
    return {Text(PortAccess::Out8, 0x323, reg), Text(PortAccess::Out8, 0x325, value)};
}
Lines Reg16(std::uint8_t reg, std::uint16_t value) {
    return {Text(PortAccess::Out8, 0x323, reg), Text(PortAccess::Out16, 0x324, value)};
}
// A read-modify-write: the register is read through its read form (0x80 for register 0), then
// written. The value read is part of the expected text, so the state the card was in is checked
// along with the new value.
Lines Modify(std::uint8_t readForm, std::uint8_t read, std::uint8_t reg, std::uint8_t written) {
    return Join({{Text(PortAccess::Out8, 0x323, readForm), Text(PortAccess::In8, 0x325, read)}, Reg8(reg, written)});
}
// The full address goes out before each byte, the low 16 bits to 0x43 and the rest to 0x44: five
// accesses for one byte of card memory.
Lines Poke(gus::CardAddress address, std::uint8_t value) {
    return Join({Reg16(0x43, address & 0xFFFF), Reg8(0x44, address >> 16), {Text(PortAccess::Out8, 0x327, value)}});
}
// Current position (0x0A, 0x0B) and loop start (0x02, 0x03) are both address 1, where the sample
// begins. A pair holds the address shifted left by 9 across two words: 1 gives 0x0000 and 0x0200,
// a loop end of 3 gives 0x0000 and 0x0600.
Lines Addresses(gus::CardAddress loopEnd) {
    return Join({Reg16(0x0A, 0x0000), Reg16(0x0B, 0x0200), Reg16(0x02, 0x0000), Reg16(0x03, 0x0200),
                 Reg16(0x04, static_cast<std::uint16_t>(loopEnd >> 7)),
                 Reg16(0x05, static_cast<std::uint16_t>((loopEnd & 0x7F) << 9))});
}

// With no wait between start and stop, the accesses that stop the voices directly follow those
// that raise the volumes.
void PlayMusicBriefly() {
    gus::GusSetInitialState();
    intro::StartMusic();
    intro::StopMusic();
}

// The accesses after detection: from the end of the reset (7 to register 0x4C) on.
std::vector<PortEvent> AfterReset(const std::vector<PortEvent>& ports) {
    // Writing the bound as i + 1 < size keeps it from wrapping round when there are no accesses at
    // all.
    for (std::size_t i = 0; i + 1 < ports.size(); ++i)
        if (Text(ports[i]) == Text(PortAccess::Out8, 0x323, 0x4C) &&
            Text(ports[i + 1]) == Text(PortAccess::Out8, 0x325, 0x07))
            return {ports.begin() + static_cast<std::ptrdiff_t>(i + 2), ports.end()};
    return {};
}

Lines Texts(const std::vector<PortEvent>& ports) {
    Lines texts;
    for (const PortEvent& e : ports) texts.push_back(Text(e));
    return texts;
}

// Gives the moment the first wait of this length was logged. A missing wait fails the test but
// does not stop it, and the 0 returned then feeds the comparison that follows.
machine::MachineTime WaitTime(const IntroRun& run, std::uint16_t ms) {
    for (const Event& e : run.events)
        if (e.text == "wait " + std::to_string(ms)) return e.time;
    ADD_FAILURE() << "no wait " << ms;
    return 0;
}

TEST(Music, LoadsTheSampleAndSetsUpBothVoicesInOrder) {
    machine::RamDisk drive;
    // Three bytes that flip to 0x00, 0x80 and 0x7F; stored from address 1, they put the loop end
    // at 3.
    drive.put("Lame.Snd", {0x80, 0x00, 0xFF});
    const IntroRun run = RunOnMachine({}, drive, PlayMusicBriefly);
    ASSERT_EQ(run.exitCode, 0);
    const std::vector<PortEvent> music = AfterReset(run.ports);
    // Voice control reads 3 after the reset, 0x0B once looping, 0x08 once started.
    const Lines setUp = Join({Poke(1, 0x00),
                              Poke(2, 0x80),
                              Poke(3, 0x7F),
                              Select(0),
                              Reg8(0x0C, 0),
                              Select(1),
                              Reg8(0x0C, 15),
                              Select(0),
                              Reg16(0x09, 0),
                              Select(1),
                              Reg16(0x09, 0),
                              Select(0),
                              Modify(0x80, 0x03, 0x00, 0x0B),
                              Select(1),
                              Modify(0x80, 0x03, 0x00, 0x0B),
                              Select(0),
                              Reg16(0x01, 221),
                              Select(1),
                              Reg16(0x01, 221),
                              Select(0),
                              Addresses(3),
                              Modify(0x80, 0x0B, 0x00, 0x08)});
    const Lines rightVoice = Join({Select(1), Addresses(3), Modify(0x80, 0x0B, 0x00, 0x08)});
    const Lines louder = Join({Select(0), Reg16(0x09, 0xEFF0), Select(1), Reg16(0x09, 0xEFF0)});
    const Lines stop = Join({Select(0), Modify(0x80, 0x08, 0x00, 0x0B), Select(1), Modify(0x80, 0x08, 0x00, 0x0B)});
    EXPECT_EQ(Texts(music), Join({setUp, rightVoice, louder, stop}));

    // The right voice starts 20 ms after the left, the volumes rise 1040 ms after that.
    ASSERT_EQ(music.size(), setUp.size() + rightVoice.size() + louder.size() + stop.size());
    const machine::MachineTime leftStarted = music[setUp.size() - 1].time;
    const machine::MachineTime rightStarted = music[setUp.size() + rightVoice.size() - 1].time;
    const machine::MachineTime raised = music[setUp.size() + rightVoice.size()].time;
    EXPECT_EQ(WaitTime(run, 20), leftStarted);
    // The right voice takes 17 accesses after the wait, and the difference is still exactly 20 ms:
    // in this run port accesses must take no machine time. A profile that charges for them would
    // break these equalities.
    EXPECT_EQ(rightStarted - leftStarted, 20 * machine::kMillisecond);
    EXPECT_EQ(raised - rightStarted, 1040 * machine::kMillisecond);
}

// (address, value) of every byte written to card memory after the reset.
std::vector<std::pair<gus::CardAddress, std::uint8_t>> MemoryWrites(const std::vector<PortEvent>& ports) {
    // Replays the card's side of the protocol: the last register selected decides what a data
    // access means, and the address stays in force until either part is replaced.
    std::vector<std::pair<gus::CardAddress, std::uint8_t>> writes;
    std::uint16_t selected = 0;
    gus::CardAddress address = 0;
    for (const PortEvent& e : ports) {
        if (e.port == 0x323 && e.kind == PortAccess::Out8) selected = e.value;
        // Each part replaces only its own bits. For 0x3FFFF, register 0x43 brings 0xFFFF and 0x44
        // brings 3, which lands at bit 16.
        if (e.port == 0x324 && e.kind == PortAccess::Out16 && selected == 0x43)
            address = (address & ~0xFFFFu) | e.value;
        if (e.port == 0x325 && e.kind == PortAccess::Out8 && selected == 0x44)
            address = (address & 0xFFFF) | gus::CardAddress{e.value} << 16;
        if (e.port == 0x327 && e.kind == PortAccess::Out8) writes.emplace_back(address, e.value);
    }
    return writes;
}

// The loop end as the left voice's registers 0x04 and 0x05 received it.
gus::CardAddress LoopEndWritten(const std::vector<PortEvent>& ports) {
    // Voice selects are not followed, so a later write to either register replaces the earlier
    // one. If neither is written the result is 0x7FFFFF, which no case expects.
    std::uint16_t selected = 0, high = 0xFFFF, low = 0xFFFF;
    for (const PortEvent& e : ports) {
        if (e.port == 0x323 && e.kind == PortAccess::Out8) selected = e.value;
        if (e.port == 0x324 && selected == 0x04) high = e.value;
        if (e.port == 0x324 && selected == 0x05) low = e.value;
    }
    // Undoes the split made in Addresses: 0x07FF and 0xFE00 give 0x3FF80 | 0x7F = 0x3FFFF.
    return gus::CardAddress{high} << 7 | low >> 9;
}

TEST(Music, StoresEachByteWithItsTopBitFlippedAndLoopsOverWhatWasStored) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> file;
        std::uint32_t cardKiB;
        std::vector<std::pair<gus::CardAddress, std::uint8_t>> stored;
        gus::CardAddress loopEnd;
    };
    // Ten bytes more than a 256 KiB card holds. Since address 0 is skipped, 262143 bytes fit, at 1
    // to 0x3FFFF, and the last 11 of the file are not stored.
    std::vector<std::uint8_t> tooLarge(256 * 1024 + 10, 0x90);
    const std::vector<Case> cases{
        {"empty: loop start 1, loop end 0", {}, 1024, {}, 0},
        {"one byte: a loop from 1 to 1", {0x80}, 1024, {{1, 0x00}}, 1},
        {"signs", {0x80, 0x00, 0xFF, 0x7F, 0x01}, 1024, {{1, 0x00}, {2, 0x80}, {3, 0x7F}, {4, 0xFF}, {5, 0x81}}, 5},
        {"larger than the card: stored up to its last byte", tooLarge, 256, {}, 0x3FFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedDisk disk;
        disk.contents = c.file;
        RunOptions options;
        options.cardMemoryKiB = c.cardKiB;
        const IntroRun run = RunOnMachine(options, disk, PlayMusicBriefly);
        ASSERT_EQ(run.exitCode, 0);
        // The file is read to its end even when the card has no room for the rest.
        EXPECT_EQ(disk.bytesRead, c.file.size());
        const auto writes = MemoryWrites(AfterReset(run.ports));
        // The oversized case leaves its stored list empty and is checked by count and both ends
        // instead; 0x90 with its top bit flipped is 0x10.
        if (c.cardKiB * 1024 < c.file.size()) {
            ASSERT_EQ(writes.size(), c.cardKiB * 1024 - 1);
            EXPECT_EQ(writes.front(), (std::pair<gus::CardAddress, std::uint8_t>{1, 0x10}));
            EXPECT_EQ(writes.back(), (std::pair<gus::CardAddress, std::uint8_t>{0x3FFFF, 0x10}));
        } else {
            EXPECT_EQ(writes, c.stored);
        }
        EXPECT_EQ(LoopEndWritten(run.ports), c.loopEnd);
    }
}

// The same offsets that give 0x322 to 0x327 and 0x226 on a card at 0x220 would fall on these ports
// if the driver used a base of 0.
bool TouchesCardPortsAtBaseZero(const std::vector<PortEvent>& ports) {
    for (const PortEvent& e : ports)
        if ((e.port >= 0x100 && e.port <= 0x107) || e.port == 0x006) return true;
    return false;
}

TEST(Music, WithoutACardReadsTheWholeFileAndWaitsButLeavesOtherHardwareAlone) {
    ScriptedDisk disk;
    disk.contents = BuiltSampleFile();
    RunOptions options;
    options.cardMemoryKiB = std::nullopt;
    const IntroRun run = RunOnMachine(options, disk, PlayMusicBriefly);
    ASSERT_EQ(run.exitCode, 0);
    EXPECT_FALSE(TouchesCardPortsAtBaseZero(run.ports));
    EXPECT_EQ(disk.bytesRead, disk.contents.size());
    // Takes in every event, not just the waits, so anything else logged during the run fails the
    // comparison too.
    Lines waits;
    for (const Event& e : run.events) waits.push_back(e.text);
    EXPECT_EQ(waits, (Lines{"wait 20", "wait 1040", "exit 0"}));
}

// rfind from position 0 can only match at the start, which makes this a prefix test. Returns 0
// when no caption was drawn.
machine::MachineTime FirstCaption(const IntroRun& run) {
    for (const Event& e : run.events)
        if (e.text.rfind("gfx OutTextXY", 0) == 0) return e.time;
    return 0;
}

// On profiles where port accesses take time: the driver's skipped accesses
// must take it too.
TEST(Music, TheScenesStartAtTheSameMomentWithOrWithoutACard) {
    machine::RamDisk drive;
    drive.put("EGAVGA.BGI", BuiltDriverFile());
    drive.put("Lame.Snd", BuiltSampleFile());
    for (std::string_view profile : {"486", "286"}) {
        SCOPED_TRACE(profile);
        RunOptions withCard;
        withCard.profile = profile;
        // Copied after the profile is set, so the two runs differ in the card alone.
        RunOptions withoutCard = withCard;
        withoutCard.cardMemoryKiB = std::nullopt;
        const IntroRun played = RunWholeIntro(withCard, drive);
        const IntroRun silent = RunWholeIntro(withoutCard, drive);
        ASSERT_EQ(played.exitCode, 0);
        ASSERT_EQ(silent.exitCode, 0);
        // The two waits, 20 and 1040 ms, come before the first caption. This also catches runs
        // without a caption, whose two zeros would pass as equal below.
        EXPECT_GT(FirstCaption(played), 1060 * machine::kMillisecond);
        EXPECT_EQ(FirstCaption(played), FirstCaption(silent));
        EXPECT_EQ(played.endTime, silent.endTime);
        EXPECT_FALSE(TouchesCardPortsAtBaseZero(silent.ports));
    }
}

TEST(Music, AFileErrorEndsTheRunWithTheRuntimeErrorReport) {
    struct Case {
        const char* what;
        void (*arrange)(ScriptedDisk&);
        int exitCode;
        std::string report;
    };
    // The address in each report tells which file operation failed: 0123 the open, 0134 the first
    // size, 0162 the read, 01A9 the second size. With a claimed size of 10 and 5 bytes of
    // contents, the reads run dry and give error 100.
    const std::vector<Case> cases{
        {"missing", [](ScriptedDisk& d) { d.present = false; }, 2, "Runtime error 002 at 0000:0123.\n"},
        {"read-only, opened for reading and writing", [](ScriptedDisk& d) { d.readOnly = true; }, 5,
         "Runtime error 005 at 0000:0123.\n"},
        {"drive not ready", [](ScriptedDisk& d) { d.openError = 152; }, 152, "Runtime error 152 at 0000:0123.\n"},
        {"size fails",
         [](ScriptedDisk& d) {
             d.failingSizeCall = 1;
             d.sizeError = 6;
         },
         6, "Runtime error 006 at 0000:0134.\n"},
        {"shorter than its size", [](ScriptedDisk& d) { d.claimedSize = 10; }, 100,
         "Runtime error 100 at 0000:0162.\n"},
        {"size fails after the copy",
         [](ScriptedDisk& d) {
             d.failingSizeCall = 2;
             d.sizeError = 154;
         },
         154, "Runtime error 154 at 0000:01A9.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedDisk disk;
        // Five bytes are enough for the copy to succeed, so the last case gets as far as the
        // second size call.
        disk.contents = {1, 2, 3, 4, 5};
        c.arrange(disk);
        const IntroRun run = RunOnMachine({}, disk, PlayMusicBriefly);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_EQ(run.console, c.report);
        // The run ends at once: no voice was set up, no wait taken.
        ASSERT_FALSE(run.events.empty());
        EXPECT_EQ(run.events.front().text, "exit " + std::to_string(c.exitCode));
    }
}

}  // namespace
}  // namespace intro_test

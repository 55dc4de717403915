// The driver file format: what the writer makes, the parser reads back, and
// every damaged file is refused without reading outside it.
#include <gtest/gtest.h>

#include <string_view>

#include "graphics/Crc32.h"
#include "graphics/DriverFile.h"
#include "graphics/Graph.h"

namespace graphics_test {
namespace {

// Encodes driver files, damages copies of them and expects the parser to answer grInvalidDriver.
// The checksum fills the last four bytes and covers everything before them, so two kinds of damage
// are kept apart: cuts and flipped bits leave the old checksum in place, while layout errors get a
// fresh one from FixChecksum and must be caught by the layout checks. Crc32 itself is held to
// known values, since a round trip alone would not show a mistake that writer and parser share.
std::vector<std::uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

// Rewrites the checksum so that only the change under test makes the file wrong.
void FixChecksum(std::vector<std::uint8_t>& file) {
    // The file must hold at least four bytes, or size() - 4 wraps around. The sum is stored low
    // byte first: 0xCBF43926 would end the file as 26 39 F4 CB.
    const std::uint32_t crc = graphics::Crc32(std::span(file).first(file.size() - 4));
    for (int i = 0; i < 4; ++i) file[file.size() - 4 + i] = static_cast<std::uint8_t>(crc >> (8 * i));
}

TEST(Crc32, MatchesTheStandardCheckValue) {
    EXPECT_EQ(graphics::Crc32(Bytes("123456789")), 0xCBF43926u);
    EXPECT_EQ(graphics::Crc32({}), 0u);
}

TEST(DriverFile, ReadsBackWhatTheWriterWrote) {
    const graphics::DriverDescription vga = graphics::StandardVgaDriver();
    const graphics::ParsedDriverFile parsed = graphics::ParseDriverFile(graphics::EncodeDriverFile(vga));
    ASSERT_EQ(parsed.result, graphics::grOk);
    EXPECT_EQ(parsed.description, vga);
    EXPECT_EQ(parsed.description.driver, 9);
    ASSERT_EQ(parsed.description.modes.size(), 1u);
    EXPECT_EQ(parsed.description.modes[0], (graphics::DriverMode{2, 640, 480, 16}));

    // The eight mode values all differ, so swapped fields or modes would show in the comparison.
    const graphics::DriverDescription several{.driver = 7, .modes = {{0, 1, 2, 3}, {4, 5, 6, 7}}, .name = ""};
    EXPECT_EQ(graphics::ParseDriverFile(graphics::EncodeDriverFile(several)).description, several);
}

TEST(DriverFile, EveryTruncationAndEveryFlippedBitIsRefused) {
    const std::vector<std::uint8_t> file = graphics::EncodeDriverFile(graphics::StandardVgaDriver());
    // Stops short of the full length, which is the valid file.
    for (std::size_t length = 0; length < file.size(); ++length)
        EXPECT_EQ(graphics::ParseDriverFile(std::span(file).first(length)).result, graphics::grInvalidDriver) << length;
    std::vector<std::uint8_t> longer = file;
    longer.push_back(0);
    EXPECT_EQ(graphics::ParseDriverFile(longer).result, graphics::grInvalidDriver);
    for (std::size_t at = 0; at < file.size(); ++at)
        for (int bit = 0; bit < 8; ++bit) {
            std::vector<std::uint8_t> damaged = file;
            // A CRC-32 detects any single flipped bit, even one in the stored checksum, so no
            // position is exempt.
            damaged[at] ^= static_cast<std::uint8_t>(1 << bit);
            ASSERT_EQ(graphics::ParseDriverFile(damaged).result, graphics::grInvalidDriver) << at << " bit " << bit;
        }
}

// Files with a correct checksum that still break the layout.
TEST(DriverFile, ALayoutErrorIsRefusedEvenWithAMatchingChecksum) {
    const std::vector<std::uint8_t> good = graphics::EncodeDriverFile(graphics::StandardVgaDriver());
    constexpr std::size_t kPayload = 14;
    struct Damage {
        const char* what;
        std::size_t at;
        std::uint8_t value;
    };
    const Damage damages[] = {
        {"another format version", 8, 2},
        {"no modes", kPayload, 0},
        {"more modes than the payload holds", kPayload, 3},
        {"more modes than allowed", kPayload, 17},
        {"a name longer than the payload", kPayload + 9, 200},
        {"a name shorter than the payload", kPayload + 9, 3},
        {"a control character in the name", kPayload + 10, '\n'},
        {"a wrong magic", 0, 'X'},
    };
    for (const Damage& d : damages) {
        std::vector<std::uint8_t> file = good;
        file[d.at] = d.value;
        // Must follow the change: a stale checksum would be reason enough to refuse the file, and
        // the layout check would go untested.
        FixChecksum(file);
        EXPECT_EQ(graphics::ParseDriverFile(file).result, graphics::grInvalidDriver) << d.what;
    }
    // A payload length that runs past the file, or is zero or huge.
    for (const std::uint16_t length : {0, 39, 41, 0xFFFF}) {
        std::vector<std::uint8_t> file = good;
        file[12] = static_cast<std::uint8_t>(length);
        file[13] = static_cast<std::uint8_t>(length >> 8);
        FixChecksum(file);
        EXPECT_EQ(graphics::ParseDriverFile(file).result, graphics::grInvalidDriver) << length;
    }
}

}  // namespace
}  // namespace graphics_test

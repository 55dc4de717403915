// Every row kernel this processor runs agrees with the portable loop, pixel
// for pixel, on random rows, colours and previous contents, at widths that
// end inside and on the edge of a vector block.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "machine/PaletteRow.h"

namespace machine_test {
namespace {

using machine::PaletteRowResult;

struct Row {
    std::vector<std::uint8_t> entries;
    std::vector<std::uint32_t> colours = std::vector<std::uint32_t>(16);
    std::vector<std::uint32_t> previous;
};

Row RandomRow(std::mt19937& random, int width, int entriesUsed) {
    Row row;
    for (std::uint32_t& colour : row.colours) colour = random();  // the top byte too
    std::vector<std::uint8_t> used(static_cast<std::size_t>(entriesUsed));
    for (std::uint8_t& e : used) e = static_cast<std::uint8_t>(random());  // high bits must be ignored
    for (int x = 0; x < width; ++x) row.entries.push_back(used[random() % used.size()]);
    for (int x = 0; x < width; ++x) row.previous.push_back(random() % 4 ? row.colours[row.entries[x] & 15] : random());
    return row;
}

PaletteRowResult Convert(machine::PaletteRowKernel kernel, const Row& row, std::vector<std::uint32_t>& target) {
    target = row.previous;
    return kernel(row.entries.data(), row.colours.data(), target.data(), static_cast<int>(row.entries.size()));
}

TEST(PaletteRow, EveryKernelAgreesWithThePortableLoop) {
    const auto kernels = machine::UsablePaletteRowKernels();
    ASSERT_EQ(std::string(kernels.front().name), "portable");
    std::mt19937 random(20260101);
    for (const auto& [name, kernel] : kernels.subspan(1)) {
        SCOPED_TRACE(name);
        for (const int width : {640, 0, 1, 15, 16, 17, 31, 32, 33, 47, 639}) {
            for (int trial = 0; trial < 40; ++trial) {
                const Row row = RandomRow(random, width, 1 + trial % 16);
                std::vector<std::uint32_t> expected, got;
                const PaletteRowResult want = Convert(machine::ConvertPaletteRowPortably, row, expected);
                const PaletteRowResult result = Convert(kernel, row, got);
                ASSERT_EQ(got, expected) << "width " << width << ", trial " << trial;
                ASSERT_EQ(result.entriesShown, want.entriesShown) << "width " << width << ", trial " << trial;
                ASSERT_EQ(result.changed, want.changed) << "width " << width << ", trial " << trial;
            }
        }
    }
}

// A row already showing its colours is unchanged; one pixel off anywhere,
// in a whole block or in the tail, is a change.
TEST(PaletteRow, EveryKernelFindsASinglePixelChange) {
    std::mt19937 random(7);
    for (const auto& [name, kernel] : machine::UsablePaletteRowKernels()) {
        SCOPED_TRACE(name);
        for (const int width : {640, 37}) {
            Row row = RandomRow(random, width, 5);
            for (int x = 0; x < width; ++x) row.previous[x] = row.colours[row.entries[x] & 15];
            std::vector<std::uint32_t> target;
            EXPECT_FALSE(Convert(kernel, row, target).changed);
            for (const int x : {0, 5, width / 2, width - 1}) {
                Row changedOne = row;
                changedOne.previous[x] ^= 0x01000000u;  // only the top byte differs
                EXPECT_TRUE(Convert(kernel, changedOne, target).changed) << "width " << width << ", pixel " << x;
            }
        }
    }
}

}  // namespace
}  // namespace machine_test

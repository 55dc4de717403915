// The palette model: entries pointing at colour registers, levels cut to six bits.
#include <gtest/gtest.h>

#include "GraphicsFixture.h"

namespace graphics_test {
namespace {

TEST_F(GraphicsTest, SetPalettePointsAnEntryAtARegisterAndTheDisplayKeepsItsBits) {
    bootInGraphicsMode();
    graphics::SetPalette(1, 33);
    graphics::SetPalette(15, 47);
    graphics::SetPalette(2, 0x7F);   // six bits of register: 63
    graphics::SetPalette(0x13, 40);  // four bits of entry: 3
    EXPECT_EQ(display().paletteEntry(1), 33);
    EXPECT_EQ(display().paletteEntry(15), 47);
    EXPECT_EQ(display().paletteEntry(2), 63);
    EXPECT_EQ(display().paletteEntry(3), 40);
    EXPECT_EQ(display().paletteEntry(0), 0) << "untouched entries keep the default";
}

TEST_F(GraphicsTest, SetRGBPaletteKeepsTheTopSixBitsOfEachLevel) {
    bootInGraphicsMode();
    struct LevelCase {
        std::int16_t level;
        std::uint8_t kept;
    };
    const LevelCase levels[] = {{255, 63}, {200, 50}, {3, 0}, {4, 1}, {0, 0}, {252, 63}, {251, 62}};
    for (const LevelCase& l : levels) {
        graphics::SetRGBPalette(63, l.level, 0, 255);
        EXPECT_EQ(display().colourRegister(63), (machine::Rgb6{l.kept, 0, 63})) << l.level;
    }
    graphics::SetRGBPalette(47, 200, 3, 255);
    EXPECT_EQ(display().colourRegister(47), (machine::Rgb6{50, 0, 63}));
}

}  // namespace
}  // namespace graphics_test

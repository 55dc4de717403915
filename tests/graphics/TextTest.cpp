// Text cells: size, position, the font's pixels and clipping at the edges.
#include <gtest/gtest.h>

#include <bit>

#include "GraphicsFixture.h"
#include "graphics/DefaultFont.h"

namespace graphics_test {
namespace {

bool FontPixel(char c, int column, int row) {
    return graphics::DefaultFontGlyph(static_cast<unsigned char>(c))[row] & (0x80 >> column);
}

// Whether the screen pixel (x, y) should be lit by `text` drawn at (left, top)
// with cells of 8 * size pixels; cells whose pixels would fall off the screen
// simply lose them.
bool ExpectedTextPixel(std::string_view text, int left, int top, int size, int x, int y) {
    if (y < top || y >= top + 8 * size || x < left) return false;
    const std::size_t cell = static_cast<std::size_t>((x - left) / (8 * size));
    if (cell >= text.size()) return false;
    const int column = (x - left) % (8 * size) / size;
    const int row = (y - top) / size;
    return FontPixel(text[cell], column, row);
}

void ExpectText(machine::VgaDisplay& display, std::string_view text, int left, int top, int size) {
    int wrong = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            if ((display.pixel(x, y) != 0) != ExpectedTextPixel(text, left, top, size, x, y) && ++wrong < 5)
                ADD_FAILURE() << "pixel " << x << "," << y << " of \"" << text << "\" size " << size;
    EXPECT_EQ(wrong, 0);
}

struct TextCase {
    const char* text;
    int x, y, size;
};

// Captions as the intro places them, and text cut by every edge.
constexpr TextCase kTexts[] = {
    {"another plomf vix...", 70, 230, 3},
    {"ZORBLEQUIM VANTRIX!", 10, 220, 4},
    {"don't ask!", 30, 180, 7},
    {"that's all!", 30, 180, 7},
    {"Ag", -20, -10, 5},
    {"jq", 600, 440, 7},
    {"#", 636, 476, 1},
};

TEST_F(GraphicsTest, TextCellsAreTheFontScaledByTheSizeAndClippedAtTheEdges) {
    bootInGraphicsMode();
    for (const TextCase& t : kTexts) {
        graphics::ClearDevice();
        graphics::SetTextStyle(graphics::DefaultFont, graphics::HorizDir, t.size);
        graphics::OutTextXY(t.x, t.y, t.text);
        ExpectText(display(), t.text, t.x, t.y, t.size);
    }
}

TEST_F(GraphicsTest, TheLastCaptionLosesOnlyWhatRunsPastTheRightEdge) {
    bootInGraphicsMode();
    graphics::SetTextStyle(graphics::DefaultFont, graphics::HorizDir, 7);
    graphics::OutTextXY(30, 180, "that's all!");
    // The first ten cells end at x = 589; the eleventh, "!", starts at 590.
    int litLeftOfText = 0, litInLastCell = 0, litOutsideRows = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            if (!display().pixel(x, y)) continue;
            litLeftOfText += x < 30;
            litInLastCell += x >= 590;
            litOutsideRows += y < 180 || y >= 236;
        }
    EXPECT_EQ(litLeftOfText, 0) << "nothing wraps to the left edge";
    EXPECT_EQ(litOutsideRows, 0);
    EXPECT_GT(litInLastCell, 0) << "the visible part of the last cell is drawn";
    for (int cell = 0; cell < 10; ++cell) {
        const int left = 30 + 56 * cell;
        for (int y = 180; y < 236; ++y)
            for (int x = left; x < left + 56; ++x)
                ASSERT_EQ(display().pixel(x, y) != 0, FontPixel("that's all!"[cell], (x - left) / 7, (y - 180) / 7))
                    << "cell " << cell << " at " << x << "," << y;
    }
}

TEST_F(GraphicsTest, TextIsDrawnInTheCurrentColourAndOtherCharactersAreBlankCells) {
    bootInGraphicsMode();
    graphics::SetTextStyle(graphics::DefaultFont, graphics::HorizDir, 2);
    graphics::SetColor(6);
    graphics::OutTextXY(0, 0, "II");
    graphics::SetColor(9);
    graphics::OutTextXY(0, 0, "I");
    graphics::OutTextXY(0, 100, "\x01\x7F\xC8\n");
    ExpectText(display(), "II", 0, 0, 2);
    for (const auto& [x, y] : litPixels()) EXPECT_EQ(display().pixel(x, y), x < 16 ? 9 : 6) << x << "," << y;
}

TEST(DefaultFont, EveryPrintableCharacterHasAGlyphAndTheRestAreBlank) {
    for (int c = 0; c < 256; ++c) {
        int lit = 0;
        for (const std::uint8_t row : graphics::DefaultFontGlyph(static_cast<unsigned char>(c)))
            lit += std::popcount(row);
        if (c > 0x20 && c < 0x7F)
            EXPECT_GT(lit, 0) << c;
        else
            EXPECT_EQ(lit, 0) << c;
    }
    // Column 7 stays empty except for the joining underscore; descenders reach row 7.
    for (int c = 0x21; c < 0x7F; ++c) {
        if (c == '_') continue;
        for (const std::uint8_t row : graphics::DefaultFontGlyph(static_cast<unsigned char>(c)))
            EXPECT_EQ(row & 1, 0) << c;
    }
    for (char c : std::string_view("gjpqy")) EXPECT_NE(graphics::DefaultFontGlyph(c)[7], 0) << c;
    for (char c : std::string_view("aceoAZ.!'")) EXPECT_EQ(graphics::DefaultFontGlyph(c)[7], 0) << c;
}

}  // namespace
}  // namespace graphics_test

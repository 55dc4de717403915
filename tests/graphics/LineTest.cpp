// Rasterising, clipping, thick copies and the dot pattern of lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <utility>
#include <vector>

#include "GraphicsFixture.h"
#include "ScreenBitmap.h"
#include "graphics/LibraryState.h"
#include "graphics/LineRaster.h"

namespace graphics_test {
namespace {

using Pixels = std::set<std::pair<int, int>>;

// The whole line, off-screen parts included, position by position as the
// library defines it: i steps along the major axis, round(i * minor / L),
// halves up, across it; only the positions the pattern lights.
Pixels UnclippedLine(int x1, int y1, int x2, int y2, std::uint16_t pattern) {
    const long adx = std::labs(long{x2} - x1), ady = std::labs(long{y2} - y1);
    const long length = std::max(adx, ady);
    Pixels pixels;
    for (long i = 0; i <= length; ++i) {
        if (!(pattern & (0x8000u >> (i % 16)))) continue;
        const long major = i;
        const long minor = length == 0 ? 0 : (2 * i * std::min(adx, ady) + length) / (2 * length);
        const long dx = adx >= ady ? major : minor;
        const long dy = adx >= ady ? minor : major;
        pixels.insert({static_cast<int>(x1 + (x2 >= x1 ? dx : -dx)), static_cast<int>(y1 + (y2 >= y1 ? dy : -dy))});
    }
    return pixels;
}

Pixels OnScreen(const Pixels& pixels) {
    Pixels visible;
    for (const auto& [x, y] : pixels)
        if (x >= 0 && x < 640 && y >= 0 && y < 480) visible.insert({x, y});
    return visible;
}

// The lit pixels of a bitmap or of the machine's display.
template <typename Screen>
Pixels Lit(const Screen& screen) {
    Pixels lit;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            if (screen.pixel(x, y) != 0) lit.insert({x, y});
    return lit;
}

struct LineCase {
    int x1, y1, x2, y2;
};

// Lines that reach one pixel past the right and bottom edges (the mirrored
// copies of the line scene), cross every edge, lie far off the screen, or
// span the whole 16-bit range; and lines wholly on the screen, in every
// octant, which take the walk without clipping.
constexpr LineCase kClippedLines[] = {
    {640, 480, 600, 470},      {640, 480, 321, 241}, {0, 480, 319, 300},       {640, 0, 400, 239},
    {640, 480, 640, 0},        {0, 480, 639, 480},   {-50, -20, 700, 500},     {700, 100, -80, 120},
    {320, -1000, 330, 2000},   {-5, 3, 3, -5},       {1000, 1000, 2000, 1500}, {-32768, -32768, 32767, 32767},
    {-32768, 240, 32767, 241}, {639, 479, 639, 479}, {640, 479, 640, 479},     {5, 5, 5, 5},
    {-1, 100, 639, 101},       {100, -1, 101, 479},  {0, 0, 639, 479},         {600, 400, 3, 9},
    {320, 10, 300, 470},       {17, 460, 250, 3},    {639, 0, 0, 1},           {200, 479, 201, 0},
};

TEST(LineRaster, DrawsExactlyTheOnScreenPixelsOfTheWholeLine) {
    for (const std::uint16_t pattern : {std::uint16_t{0xFFFF}, graphics::kDottedPattern}) {
        for (const LineCase& c : kClippedLines) {
            ScreenBitmap screen;
            const graphics::LineWork work = graphics::DrawClippedLine(screen, c.x1, c.y1, c.x2, c.y2, 9, pattern);
            const Pixels expected = OnScreen(UnclippedLine(c.x1, c.y1, c.x2, c.y2, pattern));
            EXPECT_EQ(Lit(screen), expected) << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2;
            EXPECT_EQ(work.pixels, expected.size());
            if (pattern == 0xFFFF) {
                EXPECT_EQ(work.positions, expected.size());
            }
        }
    }
}

// Lines of every length from one to the 16-bit range, lengths that are
// powers of two among them, at seeded random slopes and places, with
// patterns of one, none, a few and all positions lit: the walk finds each
// position's step across the minor axis on its own, and must agree with the
// whole line everywhere.
TEST(LineRaster, RandomLinesOfAnyPatternMatchTheWholeLine) {
    std::uint32_t seed = 2027;
    auto random = [&seed](int low, int high) {
        seed = seed * 1664525u + 1013904223u;
        return low + static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(high - low + 1));
    };
    std::vector<LineCase> lines;
    for (int shift = 0; shift <= 15; ++shift) {
        const int length = 1 << shift;
        const int x1 = random(-length, 640), y1 = random(-200, 680);
        lines.push_back({x1, y1, x1 + length, y1 + random(-length, length)});
        lines.push_back({x1, y1, x1 + random(-length, length), y1 - length});
    }
    for (int i = 0; i < 300; ++i) {
        const int reach = i % 3 == 0 ? 32767 : i % 3 == 1 ? 2000 : 700;
        lines.push_back({random(-reach, reach), random(-reach, reach), random(-reach, reach), random(-reach, reach)});
    }
    for (const std::uint16_t pattern : {std::uint16_t{0x8000}, std::uint16_t{0}, std::uint16_t{0x1234},
                                        std::uint16_t{0xFFFE}, graphics::kDottedPattern, std::uint16_t{0xFFFF}}) {
        for (const LineCase& c : lines) {
            ScreenBitmap screen;
            const graphics::LineWork work = graphics::DrawClippedLine(screen, c.x1, c.y1, c.x2, c.y2, 9, pattern);
            const Pixels expected = OnScreen(UnclippedLine(c.x1, c.y1, c.x2, c.y2, pattern));
            ASSERT_EQ(Lit(screen), expected)
                << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2 << " pattern " << pattern;
            EXPECT_EQ(work.pixels, expected.size());
        }
    }
}

TEST(LineRaster, ReachesBothEndsAndStepsWithoutGaps) {
    ScreenBitmap screen;
    graphics::DrawClippedLine(screen, 10, 20, 110, 57, 3, 0xFFFF);
    EXPECT_EQ(screen.pixel(10, 20), 3);
    EXPECT_EQ(screen.pixel(110, 57), 3);
    // One pixel in every column between the ends, each row step at most one.
    int previousY = 20;
    for (int x = 10; x <= 110; ++x) {
        int count = 0, y = -1;
        for (int row = 0; row < 480; ++row)
            if (screen.pixel(x, row)) ++count, y = row;
        ASSERT_EQ(count, 1) << x;
        EXPECT_LE(y - previousY, 1);
        EXPECT_GE(y, previousY);
        previousY = y;
    }
}

TEST_F(GraphicsTest, ThickLinesAddCopiesAboveAndBelowShallowLinesAndBesideSteepOnes) {
    bootInGraphicsMode();
    graphics::SetLineStyle(graphics::SolidLn, 0, graphics::ThickWidth);
    graphics::SetColor(4);
    graphics::Line(100, 100, 140, 110);  // shallow: |dx| 40 >= |dy| 10
    graphics::Line(300, 100, 310, 140);  // steep
    graphics::Line(200, 300, 220, 320);  // diagonal counts as shallow
    const Pixels shallow = UnclippedLine(100, 100, 140, 110, 0xFFFF);
    const Pixels steep = UnclippedLine(300, 100, 310, 140, 0xFFFF);
    const Pixels diagonal = UnclippedLine(200, 300, 220, 320, 0xFFFF);
    Pixels expected;
    for (const auto& [x, y] : shallow)
        for (int d = -1; d <= 1; ++d) expected.insert({x, y + d});
    for (const auto& [x, y] : steep)
        for (int d = -1; d <= 1; ++d) expected.insert({x + d, y});
    for (const auto& [x, y] : diagonal)
        for (int d = -1; d <= 1; ++d) expected.insert({x, y + d});
    EXPECT_EQ(Lit(display()), expected);
    EXPECT_EQ(display().pixel(120, 104), 4);
}

// Seeded random thick lines, solid and dotted, wholly on the screen, with an
// end on or one pixel past an edge, or crossing it: each is three whole
// lines, each clipped on its own, whether a copy is drawn as a line of its
// own or as the line moved.
TEST_F(GraphicsTest, ThickLinesAreThreeLinesEachClippedOnItsOwn) {
    bootInGraphicsMode();
    std::uint32_t seed = 99;
    auto random = [&seed](int low, int high) {
        seed = seed * 1664525u + 1013904223u;
        return low + static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(high - low + 1));
    };
    auto coordinate = [&](int size) {
        switch (random(0, 3)) {
            case 0: return random(-1, 1) + (random(0, 1) ? 0 : size - 1);  // on, or one past, an edge
            case 1: return random(-100, size + 100);
            default: return random(0, size - 1);
        }
    };
    for (const std::uint16_t style : {graphics::SolidLn, graphics::DottedLn}) {
        graphics::SetLineStyle(style, 0, graphics::ThickWidth);
        const std::uint16_t pattern = style == graphics::DottedLn ? graphics::kDottedPattern : 0xFFFF;
        for (int i = 0; i < 300; ++i) {
            const int x1 = coordinate(640), y1 = coordinate(480), x2 = coordinate(640), y2 = coordinate(480);
            graphics::ClearDevice();
            graphics::Line(x1, y1, x2, y2);
            const bool shallow = std::abs(x2 - x1) >= std::abs(y2 - y1);
            const int dx = shallow ? 0 : 1, dy = shallow ? 1 : 0;
            Pixels expected;
            for (const int d : {-1, 0, 1})
                expected.merge(OnScreen(UnclippedLine(x1 + d * dx, y1 + d * dy, x2 + d * dx, y2 + d * dy, pattern)));
            ASSERT_EQ(Lit(display()), expected) << x1 << "," << y1 << " to " << x2 << "," << y2 << " style " << style;
        }
    }
}

TEST_F(GraphicsTest, ThickCopiesAreClippedOnTheirOwnAtTheEdges) {
    bootInGraphicsMode();
    graphics::SetLineStyle(graphics::SolidLn, 0, graphics::ThickWidth);
    graphics::Line(0, 0, 50, 0);         // the copy above lies off the screen
    graphics::Line(639, 200, 639, 300);  // the copy to the right lies off the screen
    Pixels expected;
    for (int x = 0; x <= 50; ++x) expected.insert({x, 0}), expected.insert({x, 1});
    for (int y = 200; y <= 300; ++y) expected.insert({638, y}), expected.insert({639, y});
    EXPECT_EQ(Lit(display()), expected);
}

TEST_F(GraphicsTest, DottedLinesLightTwoPixelsOfEveryFourFromTheirFirstEnd) {
    bootInGraphicsMode();
    graphics::SetLineStyle(graphics::DottedLn, 0, graphics::NormWidth);
    graphics::Line(10, 50, 41, 50);    // left to right
    graphics::Line(41, 60, 10, 60);    // right to left: the pattern starts at x = 41
    graphics::Line(-3, 70, 20, 70);    // first end off the screen: the phase is kept
    graphics::Line(100, 10, 101, 25);  // steep: stepped along y
    for (int x = 10; x <= 41; ++x) {
        EXPECT_EQ(display().pixel(x, 50) != 0, (x - 10) % 4 < 2) << x;
        EXPECT_EQ(display().pixel(x, 60) != 0, (41 - x) % 4 < 2) << x;
    }
    for (int x = 0; x <= 20; ++x) EXPECT_EQ(display().pixel(x, 70) != 0, (x + 3) % 4 < 2) << x;
    for (int y = 10; y <= 25; ++y) {
        const bool lit = display().pixel(100, y) != 0 || display().pixel(101, y) != 0;
        EXPECT_EQ(lit, (y - 10) % 4 < 2) << y;
    }
}

TEST_F(GraphicsTest, LinesKeepTheCurrentPositionAndClearDeviceResetsIt) {
    bootInGraphicsMode();
    graphics::MoveTo(12, 34);
    graphics::Line(0, 0, 100, 100);
    EXPECT_EQ(graphics::GetX(), 12);
    EXPECT_EQ(graphics::GetY(), 34);
    graphics::ClearDevice();
    EXPECT_EQ(graphics::GetX(), 0);
    EXPECT_EQ(graphics::GetY(), 0);
    EXPECT_TRUE(litPixels().empty());
}

TEST_F(GraphicsTest, AStyleTheDriverLacksIsAnErrorAndChangesNothing) {
    bootInGraphicsMode();
    graphics::SetTextStyle(1, graphics::HorizDir, 3);  // a stroked font: not in this driver
    EXPECT_EQ(graphics::GraphResult(), graphics::grError);
    graphics::SetTextStyle(graphics::DefaultFont, 1, 3);  // vertical text
    EXPECT_EQ(graphics::GraphResult(), graphics::grError);
    graphics::OutTextXY(0, 100, "I");
    for (const auto& [x, y] : litPixels()) EXPECT_TRUE(x < 8 && y >= 100 && y < 108) << "still size 1";
    graphics::ClearDevice();
    graphics::SetLineStyle(4, 0x1234, graphics::NormWidth);
    EXPECT_EQ(graphics::GraphResult(), graphics::grError);
    graphics::SetLineStyle(graphics::DottedLn, 0, 2);
    EXPECT_EQ(graphics::GraphResult(), graphics::grError);
    EXPECT_EQ(graphics::GraphResult(), graphics::grOk);  // reading the result reset it
    graphics::Line(0, 5, 9, 5);
    for (int x = 0; x <= 9; ++x) EXPECT_NE(display().pixel(x, 5), 0) << "still solid at " << x;
    EXPECT_EQ(display().pixel(0, 4), 0) << "still normal width";
}

}  // namespace
}  // namespace graphics_test

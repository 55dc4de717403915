#include "graphics/LineRaster.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstdlib>

#include "graphics/ExactDivision.h"

namespace graphics {
namespace {

using platform::kScreenHeight;
using platform::kScreenWidth;

// Division rounding towards plus infinity, for a positive divisor.
std::int64_t CeilDiv(std::int64_t n, std::int64_t d) { return n >= 0 ? (n + d - 1) / d : -((-n) / d); }

struct StepRange {
    std::int64_t first;
    std::int64_t last;  // empty when last < first
};

// The steps i in [0, length] at which start + sign * i lies in [0, limit].
StepRange MajorRange(std::int64_t start, int sign, std::int64_t length, std::int64_t limit) {
    const std::int64_t low = sign > 0 ? -start : start - limit;  // i must be at least this
    const std::int64_t high = sign > 0 ? limit - start : start;  // and at most this
    return {std::max<std::int64_t>(0, low), std::min(length, high)};
}

// The steps i in [0, length] at which start + sign * k(i) lies in [0, limit],
// with k(i) = floor((2 i minor + length) / (2 length)), which never decreases.
StepRange MinorRange(std::int64_t start, int sign, std::int64_t length, std::int64_t minor, std::int64_t limit) {
    const std::int64_t kLow = sign > 0 ? -start : start - limit;
    const std::int64_t kHigh = sign > 0 ? limit - start : start;
    if (kHigh < 0 || kLow > minor) return {1, 0};
    if (minor == 0) return {0, length};  // k stays 0, which lies in range
    // k(i) >= kLow  <=>  2 i minor >= 2 length kLow - length
    const std::int64_t first = kLow <= 0 ? 0 : CeilDiv(2 * length * kLow - length, 2 * minor);
    // k(i) <= kHigh  <=>  2 i minor < 2 length (kHigh + 1) - length
    const std::int64_t last = CeilDiv(2 * length * (kHigh + 1) - length, 2 * minor) - 1;
    return {first, std::min(last, length)};
}

// The bits turned left by `by`, 0 to 15: those leaving the top come in at the bottom.
std::uint16_t TurnedLeft(std::uint16_t bits, unsigned by) {
    return static_cast<std::uint16_t>(bits << by | bits >> (16 - by));
}

bool OnScreen(std::int32_t x, std::int32_t y) { return x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight; }

// The steps of the line that lie on the screen along both axes.
StepRange VisibleSteps(std::int32_t x1, std::int32_t y1, int sx, int sy, bool xMajor, std::int64_t length,
                       std::int64_t minor) {
    const StepRange alongX =
        xMajor ? MajorRange(x1, sx, length, kScreenWidth - 1) : MinorRange(x1, sx, length, minor, kScreenWidth - 1);
    const StepRange alongY =
        xMajor ? MinorRange(y1, sy, length, minor, kScreenHeight - 1) : MajorRange(y1, sy, length, kScreenHeight - 1);
    return {std::max(alongX.first, alongY.first), std::min(alongX.last, alongY.last)};
}

// The walk at the first visible position j = 0: its place along both axes,
// their steps, and the error term there. Position j steps j times along the
// major axis and floor((remainder + 2 j minor) / (2 length)) times along the
// minor one.
struct Walk {
    int major;
    int along;
    int majorStep;
    int minorStep;
    std::uint32_t remainder;
    std::uint32_t twiceMinor;
    ExactDivision carry;
};

// Puts the lit ones of `count` positions in `places`, in order, and returns
// how many. Only the lit positions are visited, each placed on its own
// rather than stepped to from the one before: the step across the minor
// axis is a branch that no predictor foresees on a line of any slope, and
// half the positions of a dotted line are dark. Positions a turn of the
// pattern apart differ by the same steps, so one turn's offsets serve all.
template <bool kXMajor>
std::size_t WalkLine(const Walk& walk, int count, std::uint16_t lit, platform::PixelPlace* places) {
    struct Offset {
        int position;         // within the turn
        int major;            // the major axis's steps to it
        std::uint32_t error;  // what it adds to the error term
    };
    std::array<Offset, 16> lits;  // the first litPerTurn of them
    std::size_t litPerTurn = 0;
    for (int offset = 0; offset < 16; ++offset)
        if (lit & (0x8000u >> offset))
            lits[litPerTurn++] = {offset, walk.majorStep * offset,
                                  static_cast<std::uint32_t>(offset) * walk.twiceMinor};
    // Stepping back along the minor axis negates its steps: k ^ -1 = -k - 1.
    const int flip = walk.minorStep < 0 ? -1 : 0;
    const int along = walk.along - flip;
    std::size_t written = 0;
    int major = walk.major;
    std::uint32_t error = walk.remainder;
    for (int turn = 0; turn < count; turn += 16) {
        for (std::size_t t = 0; t < litPerTurn; ++t) {
            if (turn + lits[t].position >= count) break;
            const auto minorSteps = static_cast<int>(walk.carry(error + lits[t].error));
            const auto a = static_cast<std::uint16_t>(major + lits[t].major);
            const auto b = static_cast<std::uint16_t>(along + (minorSteps ^ flip));
            places[written++] = kXMajor ? platform::PixelPlace{a, b} : platform::PixelPlace{b, a};
        }
        major += 16 * walk.majorStep;
        error += 16 * walk.twiceMinor;
    }
    return written;
}

}  // namespace

void RasteriseClippedLine(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, std::uint16_t pattern,
                          LinePixels& line) {
    const std::int64_t adx = std::abs(static_cast<std::int64_t>(x2) - x1);
    const std::int64_t ady = std::abs(static_cast<std::int64_t>(y2) - y1);
    const int sx = x2 >= x1 ? 1 : -1;
    const int sy = y2 >= y1 ? 1 : -1;
    const bool xMajor = adx >= ady;
    const std::int64_t length = xMajor ? adx : ady;
    const std::int64_t minor = xMajor ? ady : adx;
    assert(length <= ExactDivision::kLargestDivisor / 2);

    // A line whose ends both lie on the screen lies on it whole, and its
    // walk starts at the first end without the clipping's divisions.
    const StepRange visible =
        LiesOnScreen(x1, y1, x2, y2) ? StepRange{0, length} : VisibleSteps(x1, y1, sx, sy, xMajor, length, minor);
    const std::int64_t first = visible.first;
    const std::int64_t last = visible.last;
    if (last < first) {
        line.work = {};
        return;
    }

    // Walk from the first visible step with the error term the whole line
    // would have there: remainder = (2 i minor + length) mod (2 length).
    const std::int64_t twiceLength = 2 * std::max<std::int64_t>(length, 1);
    const std::int64_t numerator = 2 * first * minor + length;
    const int count = static_cast<int>(last - first + 1);
    const int majorStep = xMajor ? sx : sy;
    const int minorStep = xMajor ? sy : sx;
    const Walk walk{
        .major = static_cast<int>((xMajor ? x1 : y1) + majorStep * first),
        .along = static_cast<int>((xMajor ? y1 : x1) + minorStep * (first == 0 ? 0 : numerator / twiceLength)),
        .majorStep = majorStep,
        .minorStep = minorStep,
        .remainder = static_cast<std::uint32_t>(first == 0 ? length : numerator % twiceLength),
        .twiceMinor = static_cast<std::uint32_t>(2 * minor),
        .carry = ExactDivision(static_cast<std::uint32_t>(twiceLength)),
    };
    // The pattern turned so that its top bit is the first visible position's.
    const std::uint16_t lit = TurnedLeft(pattern, static_cast<unsigned>(first & 15));

    assert(count <= kScreenWidth);
    const std::size_t written = xMajor ? WalkLine<true>(walk, count, lit, line.places.data())
                                       : WalkLine<false>(walk, count, lit, line.places.data());
    line.work = {.positions = static_cast<std::uint32_t>(count), .pixels = static_cast<std::uint32_t>(written)};
}

LineWork DrawClippedLine(platform::VideoMemory& memory, std::int32_t x1, std::int32_t y1, std::int32_t x2,
                         std::int32_t y2, std::uint8_t colour, std::uint16_t pattern) {
    LinePixels line;
    RasteriseClippedLine(x1, y1, x2, y2, pattern, line);
    memory.plot(line.lit(), colour);
    return line.work;
}

bool LiesOnScreen(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
    return OnScreen(x1, y1) && OnScreen(x2, y2);
}

void MoveLine(LinePixels& line, int dx, int dy) {
    for (platform::PixelPlace& place : std::span(line.places).first(line.work.pixels)) {
        place.x = static_cast<std::uint16_t>(place.x + dx);
        place.y = static_cast<std::uint16_t>(place.y + dy);
    }
}

}  // namespace graphics

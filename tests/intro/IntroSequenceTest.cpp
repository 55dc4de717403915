// The intro's calls, in order, against the scenes as they are meant to run.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <set>
#include <string>

#include "IntroRun.h"

namespace intro_test {
namespace {

constexpr machine::TimeOfDay kNoon{12, 0, 0, 0};

// Walks through the recorded events, checking them one by one.
class Cursor {
public:
    // Keeps a reference, so the events must outlive the cursor.
    explicit Cursor(const std::vector<Event>& events) : events_(events) {}

    const Event& next() {
        // Returned past the end without moving on, so a run that is too short fails with a
        // readable text instead of reading outside the vector. It is static because the caller
        // gets a reference.
        static const Event end{0, "<end of events>"};
        return at_ < events_.size() ? events_[at_++] : end;
    }
    // The next event must read exactly so.
    void expect(const std::string& text) {
        const Event& event = next();
        // A failed ASSERT leaves only this function. The caller goes on to its next event unless
        // it asks HasFatalFailure().
        ASSERT_EQ(event.text, text) << "at event " << at_ - 1;
    }
    std::size_t position() const { return at_; }
    // Needs at least one call of next() before it. Used to show the text that could not be parsed.
    const Event& last() const { return events_[at_ - 1]; }

private:
    const std::vector<Event>& events_;
    std::size_t at_ = 0;
};

std::string Palette(int reg, int r, int g, int b) {
    return "gfx SetRGBPalette " + std::to_string(reg) + " " + std::to_string(r) + " " + std::to_string(g) + " " +
           std::to_string(b);
}

// 56 calls, one per level from 200 to 255, with both ends included. Register 63 is what colour 15
// shows until the spoke wheels remap it.
void ExpectFadeUp(Cursor& c) {
    for (int v = 200; v <= 255; ++v) c.expect(Palette(63, v, v, v));
}
void ExpectFadeDown(Cursor& c) {
    for (int v = 255; v >= 200; --v) c.expect(Palette(63, v, v, v));
}

// `hold` is the wait in milliseconds between the fades. The closing caption passes false for
// `cleared`, since it stays on the screen when the program ends.
void ExpectCaption(Cursor& c, const std::string& text, int x, int y, int hold, bool cleared) {
    c.expect("gfx OutTextXY " + std::to_string(x) + " " + std::to_string(y) + " \"" + text + "\"");
    ExpectFadeUp(c);
    c.expect("wait " + std::to_string(hold));
    ExpectFadeDown(c);
    if (cleared) c.expect("gfx ClearDevice");
}

struct Segment {
    int x1, y1, x2, y2;
};

// One frame of the mirrored-line scene: ten segments, each with its three
// mirrored copies, then a clear.
void ExpectMirrorFrame(Cursor& c, std::vector<Segment>& segments) {
    int x = 0, y = 0;  // every frame starts at the top left corner
    for (int segment = 0; segment < 10; ++segment) {
        c.expect("gfx GetX -> " + std::to_string(x));
        c.expect("gfx GetY -> " + std::to_string(y));
        int colour = -1;
        // The colour is random, so only its range can be checked. The starting -1 is outside that
        // range.
        ASSERT_EQ(std::sscanf(c.next().text.c_str(), "gfx SetColor %d", &colour), 1) << c.last().text;
        EXPECT_GE(colour, 0);
        EXPECT_LE(colour, 15);
        int x2 = -1, y2 = -1, a = 0, b = 0;
        // The start must be where the last segment ended, but the end is random: it is taken from
        // the trace and then used to predict the three copies.
        ASSERT_EQ(std::sscanf(c.next().text.c_str(), "gfx Line %d %d %d %d", &a, &b, &x2, &y2), 4) << c.last().text;
        ASSERT_EQ(a, x);
        ASSERT_EQ(b, y);
        // Ends stay in the top left quarter, 320 by 240, so that the copies fall into the other
        // three.
        ASSERT_TRUE(x2 >= 0 && x2 <= 319 && y2 >= 0 && y2 <= 239) << c.last().text;
        auto line = [](int fromX, int fromY, int toX, int toY) {
            return "gfx Line " + std::to_string(fromX) + " " + std::to_string(fromY) + " " + std::to_string(toX) + " " +
                   std::to_string(toY);
        };
        // Mirrored about both axes, then top to bottom, then left to right. A point (100, 50)
        // becomes (540, 430), (100, 430) and (540, 50).
        c.expect(line(640 - x, 480 - y, 640 - x2, 480 - y2));
        c.expect(line(x, 480 - y, x2, 480 - y2));
        c.expect(line(640 - x, y, 640 - x2, y2));
        // The Line calls are given both ends, so this move is what the next segment's GetX and
        // GetY must report.
        c.expect("gfx MoveTo " + std::to_string(x2) + " " + std::to_string(y2));
        segments.push_back({x, y, x2, y2});
        x = x2;
        y = y2;
    }
    c.expect("gfx ClearDevice");
}

// Endpoints of spoke lines a, b and c for colours 1 to 15.
constexpr std::array<std::array<int, 4>, 15> kSpokeA{{
    {437, 265, 203, 215},
    {430, 289, 210, 191},
    {417, 311, 223, 169},
    {400, 329, 240, 151},
    {380, 344, 260, 136},
    {357, 354, 283, 126},
    {333, 359, 307, 121},
    {307, 359, 333, 121},
    {283, 354, 357, 126},
    {260, 344, 380, 136},
    {240, 329, 400, 151},
    {223, 311, 417, 169},
    {210, 289, 430, 191},
    {203, 265, 437, 215},
    {200, 240, 440, 240},
}};
// As above, a row is x1, y1, x2, y2, and row 0 belongs to colour 1. The a lines are symmetric
// about the centre (320, 240): 437 + 203 is 640 and 265 + 215 is 480. Here only the heights still
// add up to 480.
constexpr std::array<std::array<int, 4>, 15> kSpokeB{{
    {437, 267, 396, 213},
    {429, 291, 375, 189},
    {416, 313, 351, 167},
    {398, 331, 326, 149},
    {378, 345, 301, 135},
    {355, 355, 277, 125},
    {330, 360, 255, 120},
    {305, 359, 235, 121},
    {281, 353, 219, 127},
    {258, 343, 208, 137},
    {238, 327, 202, 153},
    {221, 308, 200, 172},
    {209, 287, 204, 193},
    {202, 262, 213, 218},
    {200, 237, 227, 243},
}};
// Again the two heights in a row add up to 480, such as 277 + 203, while the x values do not add
// up to 640.
constexpr std::array<std::array<int, 4>, 15> kSpokeC{{
    {430, 277, 388, 203},
    {400, 300, 366, 180},
    {357, 320, 341, 160},
    {307, 337, 316, 143},
    {260, 350, 292, 130},
    {223, 357, 268, 123},
    {203, 360, 247, 120},
    {203, 357, 228, 123},
    {223, 350, 214, 130},
    {260, 337, 205, 143},
    {307, 320, 200, 160},
    {357, 300, 201, 180},
    {400, 277, 207, 203},
    {430, 253, 218, 227},
    {440, 227, 233, 253},
}};

std::string SpokeLine(const std::array<int, 4>& p) {
    return "gfx Line " + std::to_string(p[0]) + " " + std::to_string(p[1]) + " " + std::to_string(p[2]) + " " +
           std::to_string(p[3]);
}

// One white register moves from 33 to 47. Each step blacks the one before it: i = 1 blacks 32 and
// lights 33, i = 15 blacks 46 and lights 47. The next pass starts by blacking 47, and the last
// pass leaves it white.
void ExpectChase(Cursor& c) {
    for (int pass = 0; pass < 20; ++pass) {
        c.expect(Palette(47, 0, 0, 0));
        for (int i = 1; i <= 15; ++i) {
            c.expect(Palette(i + 31, 0, 0, 0));
            c.expect(Palette(i + 32, 255, 255, 255));
        }
    }
}

// Colours 1 to 15 are moved to registers 33 to 47, blacked first, so the first wheel is drawn
// unseen and only the chase shows it. For the second drawing register 47 is still white from that
// chase.
void ExpectSpokeWheels(Cursor& c) {
    for (int i = 1; i <= 15; ++i) {
        c.expect(Palette(i + 32, 0, 0, 0));
        c.expect("gfx SetPalette " + std::to_string(i) + " " + std::to_string(i + 32));
    }
    for (int i = 1; i <= 15; ++i) {
        c.expect("gfx SetColor " + std::to_string(i));
        c.expect(SpokeLine(kSpokeA[i - 1]));
    }
    ExpectChase(c);
    c.expect("gfx ClearDevice");
    for (int i = 1; i <= 15; ++i) {
        c.expect("gfx SetColor " + std::to_string(i));
        c.expect(SpokeLine(kSpokeA[i - 1]));
        c.expect(SpokeLine(kSpokeB[i - 1]));
        c.expect(SpokeLine(kSpokeC[i - 1]));
    }
    ExpectChase(c);
}

// One whole run is made for the suite and shared by its tests, which only read it.
class IntroSequence : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        drive_ = new machine::RamDisk;
        drive_->put("EGAVGA.BGI", BuiltDriverFile());
        drive_->put("Lame.Snd", BuiltSampleFile());
        run_ = new IntroRun(RunWholeIntro("host", kNoon, *drive_));
    }
    static void TearDownTestSuite() {
        delete run_;
        delete drive_;
    }
    static machine::RamDisk* drive_;
    static IntroRun* run_;
};
machine::RamDisk* IntroSequence::drive_ = nullptr;
IntroRun* IntroSequence::run_ = nullptr;

TEST_F(IntroSequence, EveryCallInOrderFromStartToEnd) {
    ASSERT_EQ(run_->exitCode, 0);
    Cursor c(run_->events);
    c.expect(R"(gfx InitGraph 9 2 "C:\KQ\Graph")");
    c.expect("wait 20");  // the music starts its voices (port accesses are checked on their own)
    c.expect("wait 1040");
    c.expect(Palette(63, 0, 0, 0));
    c.expect("gfx SetColor 15");
    c.expect("gfx SetTextStyle 0 0 3");
    ExpectCaption(c, "another plomf vix...", 70, 230, 1000, true);
    ExpectCaption(c, "by the one and only", 70, 230, 1000, true);
    c.expect("gfx SetTextStyle 0 0 4");
    ExpectCaption(c, "ZORBLEQUIM VANTRIX!", 10, 220, 1000, true);

    c.expect("gfx SetLineStyle 1 0 3");
    std::vector<Segment> segments;
    // Stops at the first bad frame; otherwise the cursor would be out of step and the remaining
    // frames would add failures that say nothing new.
    for (int frame = 0; frame < 100 && !HasFatalFailure(); ++frame) ExpectMirrorFrame(c, segments);
    ASSERT_FALSE(HasFatalFailure());
    // There is no fade up before this one: register 63 jumps from the 200 left by the last caption
    // straight to 255.
    ExpectFadeDown(c);

    c.expect("gfx SetColor 15");
    c.expect("gfx SetTextStyle 0 0 3");
    ExpectCaption(c, "where's the sound?", 80, 220, 1000, true);
    c.expect("gfx SetTextStyle 0 0 7");
    c.expect(Palette(63, 0, 0, 0));
    ExpectCaption(c, "don't ask!", 30, 180, 2000, true);

    ExpectSpokeWheels(c);

    c.expect("gfx ClearDevice");
    c.expect("gfx SetTextStyle 0 0 7");
    // Colour 15 now shows register 47, so this call and the fades that follow no longer change
    // what is seen.
    c.expect(Palette(63, 0, 0, 0));
    ExpectCaption(c, "that's all!", 30, 180, 2000, false);
    c.expect("exit 0");
    // Nothing may come after the exit.
    EXPECT_EQ(c.position(), run_->events.size());

    // The random corners differ from segment to segment (a broken generator
    // would repeat one point).
    std::set<std::pair<int, int>> corners;
    for (const Segment& s : segments) corners.insert({s.x2, s.y2});
    // 100 frames of 10 segments give 1000 corners. A few may coincide by chance among the 320 *
    // 240 possible points, so not every one has to be different.
    EXPECT_GT(corners.size(), 900u);
}

TEST_F(IntroSequence, LeavesTheClosingCaptionInWhiteOnTheRemappedPalette) {
    for (int entry = 1; entry <= 15; ++entry) EXPECT_EQ(run_->paletteEntries[entry], entry + 32) << entry;
    EXPECT_EQ(run_->paletteEntries[0], 0);
    EXPECT_EQ(run_->colourRegisters[47], (machine::Rgb6{63, 63, 63}));
    // The last chase step blacks register 46 and lights 47, which leaves only colour 15 visible.
    for (int reg = 32; reg <= 46; ++reg) EXPECT_EQ(run_->colourRegisters[reg], (machine::Rgb6{})) << reg;
    // The registers keep 6 bits of each 8-bit level: 200 / 4 is 50, and 255 / 4 gives the 63 of
    // full white.
    EXPECT_EQ(run_->colourRegisters[63], (machine::Rgb6{50, 50, 50}));  // level 200, no longer shown

    // Caption 6 is on the screen in colour 15, within its cells' rows.
    int drawn = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            if (run_->screen[y * 640 + x] != 0) {
                EXPECT_EQ(run_->screen[y * 640 + x], 15);
                // Text size 7 makes the 8 rows of a character 56 high, so rows 180 to 235 may be
                // used.
                EXPECT_TRUE(y >= 180 && y < 180 + 56) << y;
                ++drawn;
            }
    // Without this, an empty screen would pass the loop above.
    EXPECT_GT(drawn, 1000);
}

TEST(IntroRuns, TheSameTimeOfDayGivesTheSameRunAndAnotherTimeAnotherScene) {
    machine::RamDisk drive;
    drive.put("EGAVGA.BGI", BuiltDriverFile());
    drive.put("Lame.Snd", BuiltSampleFile());
    const IntroRun first = RunWholeIntro("host", kNoon, drive);
    const IntroRun again = RunWholeIntro("host", kNoon, drive);
    const IntroRun later = RunWholeIntro("host", {12, 0, 1, 37}, drive);
    ASSERT_EQ(first.events.size(), again.events.size());
    for (std::size_t i = 0; i < first.events.size(); ++i) {
        ASSERT_EQ(first.events[i].text, again.events[i].text) << i;
        // The times must match too, so the simulated machine may not depend on how fast the real
        // one is.
        ASSERT_EQ(first.events[i].time, again.events[i].time) << i;
    }
    // The time of day changes what is drawn but not the number of calls, so the runs can be
    // compared index by index.
    ASSERT_EQ(first.events.size(), later.events.size());
    int differing = 0;
    for (std::size_t i = 0; i < first.events.size(); ++i) differing += first.events[i].text != later.events[i].text;
    EXPECT_GT(differing, 1000);
}

// On the default profile a viewer sees the polylines being drawn: the scene
// takes seconds, not a blink.
TEST(IntroRuns, TheMirroredLineSceneLastsSecondsOnTheDefaultProfile) {
    machine::RamDisk drive;
    drive.put("EGAVGA.BGI", BuiltDriverFile());
    drive.put("Lame.Snd", BuiltSampleFile());
    const IntroRun run = RunWholeIntro("486", kNoon, drive);
    ASSERT_EQ(run.exitCode, 0);
    machine::MachineTime start = 0, end = 0;
    int clears = 0;
    for (const Event& e : run.events) {
        if (e.text == "gfx SetLineStyle 1 0 3") start = e.time;
        // Counting begins only after the line style is set, which leaves out the clears of the
        // three captions before it. The 100th clear ends the last frame of the scene.
        if (start && e.text == "gfx ClearDevice" && ++clears == 100) {
            end = e.time;
            break;
        }
    }
    // 0 also means that the style call has not been seen yet, so the scene must start later than
    // that.
    ASSERT_GT(start, 0u);
    ASSERT_EQ(clears, 100);
    const double seconds = static_cast<double>(end - start) / machine::kSecond;
    EXPECT_GE(seconds, 2.0);
    EXPECT_LE(seconds, 10.0);
}

}  // namespace
}  // namespace intro_test

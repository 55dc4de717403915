// What the first spoke chase looks like on screen with each palette timing.
// Waiting for the retrace, a frame shows at most the one spoke lit then; with
// an immediate palette the chase runs within a frame or two, and each line
// shows the spoke lit at the moment the beam reads it.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>

#include "IntroRun.h"

namespace intro_test {
namespace {

constexpr int kCentreX = 320, kCentreY = 240, kRadius = 120;
constexpr int kSpokes = 15;
constexpr std::uint32_t kWhite = 0xFFFFFF;

struct Rows {
    int top = 480, bottom = -1;
};

struct FrameSeen {
    machine::MachineTime start;
    std::map<int, Rows> litSpokes;  // spoke 1 to 15: the rows it shows white on
};

// The spoke a wheel pixel belongs to, from its angle: spoke k runs through
// the centre at k * pi / 15. Pixels near the centre, where the spokes meet,
// belong to none (0).
int SpokeAt(int x, int y) {
    const int dx = x - kCentreX, dy = y - kCentreY;
    if (dx * dx + dy * dy < 30 * 30) return 0;
    double angle = std::atan2(dy, dx);
    if (angle < 0) angle += std::numbers::pi;
    const int k = static_cast<int>(std::lround(angle / (std::numbers::pi / kSpokes)));
    return k == 0 ? kSpokes : k;
}

class SpokeFrames final : public machine::FrameSink {
public:
    void frameScannedOut(const machine::ScannedFrame& frame) override {
        FrameSeen seen{frame.start, {}};
        for (int y = kCentreY - kRadius - 1; y <= kCentreY + kRadius + 1; ++y)
            for (int x = kCentreX - kRadius - 1; x <= kCentreX + kRadius + 1; ++x) {
                if (frame.pixels[static_cast<std::size_t>(y) * 640 + x] != kWhite) continue;
                if (const int spoke = SpokeAt(x, y)) {
                    Rows& rows = seen.litSpokes[spoke];
                    rows.top = std::min(rows.top, y);
                    rows.bottom = std::max(rows.bottom, y);
                }
            }
        frames.push_back(std::move(seen));
    }
    std::vector<FrameSeen> frames;
};

struct Span {
    machine::MachineTime from = 0, until = 0;
};

// From its first palette call to the clearing of the screen after it.
Span FirstChase(const std::vector<Event>& events) {
    Span chase;
    bool remapped = false;
    for (const Event& e : events) {
        if (e.text == "gfx SetPalette 15 47") remapped = true;
        if (remapped && chase.from == 0 && e.text == "gfx SetRGBPalette 47 0 0 0") chase.from = e.time;
        if (chase.from != 0 && e.text == "gfx ClearDevice") {
            chase.until = e.time;
            break;
        }
    }
    return chase;
}

// The frames whose visible lines were read while the chase ran.
std::vector<const FrameSeen*> FramesDuring(const SpokeFrames& seen, Span chase) {
    const machine::MachineTime visible = machine::VgaDisplay::LineMoment(machine::VgaDisplay::kHeight);
    std::vector<const FrameSeen*> during;
    for (const FrameSeen& frame : seen.frames)
        if (frame.start < chase.until && frame.start + visible > chase.from) during.push_back(&frame);
    return during;
}

IntroRun RunWithFrames(machine::PaletteTiming timing, SpokeFrames& frames) {
    machine::RamDisk drive;
    drive.put("EGAVGA.BGI", BuiltDriverFile());
    drive.put("Lame.Snd", BuiltSampleFile());
    RunOptions options;
    options.profile = "486";
    options.paletteTiming = timing;
    options.frames = &frames;
    return RunWholeIntro(options, drive);
}

TEST(PaletteTiming, ImmediateShowsSpokesLitAtDifferentHeightsInOneFrame) {
    SpokeFrames seen;
    const IntroRun run = RunWithFrames(machine::PaletteTiming::Immediate, seen);
    ASSERT_EQ(run.exitCode, 0);
    const Span chase = FirstChase(run.events);
    ASSERT_LT(chase.from, chase.until);
    bool torn = false;
    for (const FrameSeen* frame : FramesDuring(seen, chase))
        for (const auto& [spoke, rows] : frame->litSpokes)
            for (const auto& [other, otherRows] : frame->litSpokes)
                torn |= spoke != other && rows.bottom < otherRows.top;
    EXPECT_TRUE(torn) << "no frame of the chase shows two spokes lit on different lines";
}

TEST(PaletteTiming, RetraceShowsAtMostOneSpokeInEachFrameOfTheChase) {
    SpokeFrames seen;
    const IntroRun run = RunWithFrames(machine::PaletteTiming::Retrace, seen);
    ASSERT_EQ(run.exitCode, 0);
    const std::vector<const FrameSeen*> during = FramesDuring(seen, FirstChase(run.events));
    ASSERT_GT(during.size(), 600u);
    std::size_t withASpoke = 0;
    for (const FrameSeen* frame : during) {
        EXPECT_LE(frame->litSpokes.size(), 1u) << "frame at " << frame->start;
        withASpoke += frame->litSpokes.size();
    }
    EXPECT_GT(withASpoke, during.size() / 4);
}

}  // namespace
}  // namespace intro_test

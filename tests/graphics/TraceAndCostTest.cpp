// What each call reports to the trace, and the machine time it takes.
#include <gtest/gtest.h>

#include "GraphicsFixture.h"

namespace graphics_test {
namespace {

TEST_F(GraphicsTest, EveryCallReportsItsNameArgumentsAndResult) {
    bootMachine();
    std::int16_t driver = graphics::VGA, mode = graphics::VGAHi;
    graphics::InitGraph(driver, mode, "C:\\KQ\\Graph");
    graphics::SetRGBPalette(63, 200, 200, 200);
    graphics::SetColor(15);
    graphics::SetTextStyle(graphics::DefaultFont, graphics::HorizDir, 3);
    graphics::OutTextXY(70, 230, "another plomf vix...");
    graphics::ClearDevice();
    graphics::SetLineStyle(graphics::DottedLn, 0, graphics::ThickWidth);
    graphics::Line(0, 0, 12, 34);
    graphics::MoveTo(12, 34);
    graphics::GetX();
    graphics::GetY();
    graphics::SetPalette(1, 33);
    graphics::GraphResult();
    graphics::Line(-5, 640, 32767, -32768);
    const std::vector<std::string> expected{
        R"(InitGraph 9 2 "C:\KQ\Graph")",
        "SetRGBPalette 63 200 200 200",
        "SetColor 15",
        "SetTextStyle 0 0 3",
        R"(OutTextXY 70 230 "another plomf vix...")",
        "ClearDevice",
        "SetLineStyle 1 0 3",
        "Line 0 0 12 34",
        "MoveTo 12 34",
        "GetX -> 12",
        "GetY -> 34",
        "SetPalette 1 33",
        "GraphResult -> 0",
        "Line -5 640 32767 -32768",
    };
    EXPECT_EQ(trace.calls, expected);
}

// Found by fuzzing: a text with a line end split its trace event over two lines.
TEST_F(GraphicsTest, ControlBytesInATextAreTracedAsHexSoTheEventStaysOneLine) {
    bootInGraphicsMode();
    graphics::OutTextXY(1, 2, std::string_view("a\nb\r\x00\x1f\x7f\\ \xff", 10));
    EXPECT_EQ(trace.calls.back(), "OutTextXY 1 2 \"a\\x0ab\\x0d\\x00\\x1f\\x7f\\ \xff\"");
}

TEST_F(GraphicsTest, AFailedInitGraphReportsTheCallerArgumentsAndLaterTheResult) {
    drive = machine::RamDisk{};
    bootMachine();
    std::int16_t driver = graphics::VGA, mode = graphics::VGAHi;
    graphics::InitGraph(driver, mode, "C:\\KQ\\Graph");
    graphics::GraphResult();
    graphics::GraphResult();
    EXPECT_EQ(trace.calls,
              (std::vector<std::string>{R"(InitGraph 9 2 "C:\KQ\Graph")", "GraphResult -> -3", "GraphResult -> 0"}));
}

// Each call's cost on the default profile, from the profile's own figures.
TEST_F(GraphicsTest, CallsTakeTheProfilesTimeForTheirWork) {
    bootInGraphicsMode("486");
    const machine::SpeedProfile& p = pc->profile();
    struct CostCase {
        const char* what;
        void (*call)();
        machine::MachineTime expected;
    };
    const CostCase cases[] = {
        {"solid line of 100 positions", [] { graphics::Line(0, 5, 99, 5); },
         p.graphicsCall + 100 * (p.lineStep + p.pixelWrite)},
        {"colour", [] { graphics::SetColor(3); }, p.graphicsCall},
        {"clear", [] { graphics::ClearDevice(); }, p.graphicsCall + 38400 * p.videoFillByte},
        {"line clipped to 1 position", [] { graphics::Line(639, 479, 700, 480); },
         p.graphicsCall + p.lineStep + p.pixelWrite},
        {"line wholly off the screen", [] { graphics::Line(-10, -10, -1, -100); }, p.graphicsCall},
        {"thick dotted line: 3 x 100 positions, 3 x 50 pixels",
         [] {
             graphics::SetLineStyle(graphics::DottedLn, 0, graphics::ThickWidth);
             graphics::Line(0, 100, 99, 100);
         },
         2 * p.graphicsCall + 300 * p.lineStep + 150 * p.pixelWrite},
        {"'.' at size 7: 4 font pixels of 49",
         [] {
             graphics::SetTextStyle(graphics::DefaultFont, graphics::HorizDir, 7);
             graphics::OutTextXY(0, 0, ".");
         },
         2 * p.graphicsCall + 196 * p.pixelWrite},
    };
    for (const CostCase& c : cases) {
        const machine::MachineTime before = pc->now();
        c.call();
        EXPECT_EQ(pc->now() - before, c.expected) << c.what;
    }
}

// The palette calls wait for the next vertical retrace on the period
// profiles, and only then take the time of their writes.
TEST_F(GraphicsTest, PaletteCallsWaitForTheVerticalRetraceOnPeriodProfiles) {
    for (const char* profile : {"486", "host"}) {
        bootInGraphicsMode(profile);
        const machine::SpeedProfile& p = pc->profile();
        struct PaletteCase {
            const char* what;
            void (*call)();
            machine::MachineTime write;
        };
        const PaletteCase cases[] = {
            {"DAC register", [] { graphics::SetRGBPalette(63, 1, 2, 3); }, p.colourRegisterWrite},
            {"palette entry", [] { graphics::SetPalette(1, 2); }, p.paletteEntryWrite},
            {"DAC register again", [] { graphics::SetRGBPalette(63, 4, 5, 6); }, p.colourRegisterWrite},
        };
        for (const PaletteCase& c : cases) {
            const machine::MachineTime entered = pc->now() + p.graphicsCall;
            c.call();
            const machine::MachineTime written =
                p.paletteWaitsForRetrace ? machine::VgaDisplay::NextVerticalRetrace(entered) : entered;
            EXPECT_EQ(pc->now(), written + c.write) << profile << ": " << c.what;
        }
    }
    EXPECT_FALSE(machine::FindSpeedProfile("host")->paletteWaitsForRetrace);
    EXPECT_TRUE(machine::FindSpeedProfile("486")->paletteWaitsForRetrace);
}

TEST_F(GraphicsTest, InitGraphTakesTheModeSetAndTheDosTimeOfReadingTheFile) {
    bootMachine("486");
    const machine::SpeedProfile& p = pc->profile();
    const std::size_t fileSize = graphics::EncodeDriverFile(graphics::StandardVgaDriver()).size();
    std::int16_t driver = graphics::VGA, mode = graphics::VGAHi;
    graphics::InitGraph(driver, mode, kDriverDirectory);
    // open, size, one block read, close
    EXPECT_EQ(pc->now(), p.graphicsCall + 4 * p.dosCall + fileSize * p.dosByte + p.modeSet);
}

// A frame scanned while the screen is being cleared shows the top cleared and
// the bottom not yet, as the clear outruns the beam; the next frame is black.
TEST_F(GraphicsTest, ClearDeviceClearsRowByRowAsTheBeamWatches) {
    bootInGraphicsMode("486");
    for (int y = 0; y < 480; ++y) display().fillRow(pc->now(), y, 15);
    // Start the clear with the beam at line 100 of the next frame.
    const std::uint64_t frame = pc->now() / machine::VgaDisplay::FrameMoment(1) + 1;
    pc->advance(machine::VgaDisplay::LineMoment(frame * 525 + 100) - pc->now());
    pc->catchUp();
    frames.frames.clear();
    graphics::ClearDevice();
    pc->finish();
    ASSERT_FALSE(frames.frames.empty());
    const KeptFrames::Frame& during = frames.frames.front();
    ASSERT_EQ(during.number, frame);
    constexpr std::uint32_t kWhite = 0xFFFFFF;
    EXPECT_EQ(during.at(0, 0), kWhite) << "read before the clear began";
    EXPECT_EQ(during.at(0, 150), kWhite) << "read by the beam before the clear reached it";
    EXPECT_EQ(during.at(0, 479), 0u) << "cleared before the beam came";
    int whiteRows = 0;
    for (int y = 0; y < 480; ++y) whiteRows += during.at(320, y) == kWhite;
    EXPECT_GT(whiteRows, 150);
    EXPECT_LT(whiteRows, 400);
    pc->advance(machine::VgaDisplay::FrameMoment(frame + 2) - pc->now());
    pc->finish();
    for (int y = 0; y < 480; y += 7) EXPECT_EQ(frames.frames.back().at(320, y), 0u) << y;
}

}  // namespace
}  // namespace graphics_test

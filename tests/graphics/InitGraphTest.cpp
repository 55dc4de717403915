// Finding and loading the driver file, and the error stop without it.
#include <gtest/gtest.h>

#include "GraphicsFixture.h"
#include "graphics/DriverLoader.h"
#include "platform/RunProgram.h"

namespace graphics_test {
namespace {

// Runs InitGraph with a good, corrupt, mismatched or absent driver file and checks where its
// outcome shows: in the driver argument, which receives the error code on failure, in GraphResult
// and in the display's mode. The search and error-stop cases reset the library before booting a
// new machine, because its state is global and would carry over. The error stop runs a small
// program under RunProgram: a failed InitGraph lets it go on until its first drawing call.
std::vector<std::uint8_t> CorruptDriverFile() {
    std::vector<std::uint8_t> file = graphics::EncodeDriverFile(graphics::StandardVgaDriver());
    // Byte 20 lies in the payload, which starts at 14; the checksum stays as it was and no longer
    // matches.
    file[20] ^= 0x40;
    return file;
}

struct SearchCase {
    const char* what;
    bool inDirectory;  // a file in C:\KQ\Graph
    bool directoryFileCorrupt;
    bool inCurrent;  // a file in the current directory
    bool currentFileCorrupt;
    std::int16_t result;
};

// In the first row the current directory's file is corrupt, so grOk proves it was not used. The
// third row is the reverse: a corrupt file in the directory ends the search, though a good one
// lies in the current directory.
constexpr SearchCase kSearches[] = {
    {"the directory first", true, false, true, true, graphics::grOk},
    {"then the current directory", false, false, true, false, graphics::grOk},
    {"the first file found is the one used", true, true, true, false, graphics::grInvalidDriver},
    {"a corrupt file in the current directory", false, false, true, true, graphics::grInvalidDriver},
    {"no file at all", false, false, false, false, graphics::grFileNotFound},
};

TEST_F(GraphicsTest, InitGraphSeeksTheDriverInItsDirectoryThenInTheCurrentOne) {
    for (const SearchCase& s : kSearches) {
        SCOPED_TRACE(s.what);
        // The fixture has already stored a good driver file, which the rows without a file in the
        // directory would otherwise find.
        drive = machine::RamDisk{};
        const auto file = [](bool corrupt) {
            return corrupt ? CorruptDriverFile() : graphics::EncodeDriverFile(graphics::StandardVgaDriver());
        };
        // Lower case here against C:\KQ\Graph in the call: the file must be found whatever the
        // case of its name.
        if (s.inDirectory) drive.put("c:\\kq\\graph\\egavga.bgi", file(s.directoryFileCorrupt));
        if (s.inCurrent) drive.put("EGAVGA.BGI", file(s.currentFileCorrupt));
        graphics::ResetGraphicsLibrary();
        bootMachine();
        std::int16_t driver = graphics::VGA, mode = graphics::VGAHi;
        graphics::InitGraph(driver, mode, kDriverDirectory);
        EXPECT_EQ(driver, s.result == graphics::grOk ? graphics::VGA : s.result);
        EXPECT_EQ(graphics::GraphResult(), s.result);
        EXPECT_EQ(display().inGraphicsMode(), s.result == graphics::grOk);
    }
}

struct RequestCase {
    std::int16_t driver, mode, result;
};

TEST_F(GraphicsTest, InitGraphRefusesADriverOrModeTheFileDoesNotServe) {
    // The standard file serves mode 2 alone; the third request has a valid mode and fails on its
    // driver number.
    const RequestCase requests[] = {
        {graphics::VGA, 0, graphics::grInvalidMode},
        {graphics::VGA, 3, graphics::grInvalidMode},
        {4, graphics::VGAHi, graphics::grInvalidDriver},
    };
    bootMachine();
    for (const RequestCase& r : requests) {
        std::int16_t driver = r.driver, mode = r.mode;
        graphics::InitGraph(driver, mode, kDriverDirectory);
        EXPECT_EQ(driver, r.result);
        EXPECT_EQ(graphics::GraphResult(), r.result);
    }
    // A well-formed file for another driver number.
    graphics::DriverDescription other = graphics::StandardVgaDriver();
    other.driver = 3;
    // Replaces the fixture's good file under the same path, after the machine has booted: the
    // refusal shows that InitGraph goes by what the drive holds at the call.
    drive.put("C:\\KQ\\Graph\\EGAVGA.BGI", graphics::EncodeDriverFile(other));
    std::int16_t driver = graphics::VGA, mode = graphics::VGAHi;
    graphics::InitGraph(driver, mode, kDriverDirectory);
    EXPECT_EQ(driver, graphics::grInvalidDriver);
    EXPECT_FALSE(display().inGraphicsMode());
}

TEST_F(GraphicsTest, AfterInitGraphTheDefaultsHold) {
    bootInGraphicsMode();
    EXPECT_TRUE(display().inGraphicsMode());
    EXPECT_EQ(display().paletteEntry(15), 63);
    EXPECT_EQ(graphics::GetX(), 0);
    EXPECT_EQ(graphics::GetY(), 0);
    // Colour 15, solid, normal width: a short line lights every pixel in entry 15 and nothing beside it.
    graphics::Line(10, 10, 20, 10);
    for (int x = 10; x <= 20; ++x) EXPECT_EQ(display().pixel(x, 10), 15) << x;
    EXPECT_EQ(litPixels().size(), 11u);
    // Size 1: "I" fits in the 8x8 cell at the origin.
    graphics::ClearDevice();
    graphics::OutTextXY(0, 0, "I");
    for (const auto& [x, y] : litPixels()) EXPECT_TRUE(x < 8 && y < 8) << x << "," << y;
}

// The intro's start without a driver file, in process: the program records
// how far it got in these, which RunProgram's entry cannot return.
std::int16_t gDriver = 0;
// 1 after InitGraph, 2 after the calls that tolerate a missing driver, 3 only if the drawing call
// returns.
int gStepsDone = 0;

void StartWithoutDriverThenDraw(void (*drawingCall)()) {
    gDriver = graphics::VGA;
    std::int16_t mode = graphics::VGAHi;
    graphics::InitGraph(gDriver, mode, kDriverDirectory);
    gStepsDone = 1;
    graphics::SetPalette(1, 33);  // ignored
    graphics::GetX();
    graphics::GetY();
    gStepsDone = 2;
    drawingCall();
    gStepsDone = 3;
}

using DrawingCall = void (*)();
constexpr DrawingCall kDrawingCalls[] = {
    [] { graphics::SetRGBPalette(63, 0, 0, 0); },
    [] { graphics::SetColor(15); },
    [] { graphics::SetTextStyle(graphics::DefaultFont, graphics::HorizDir, 3); },
    [] { graphics::OutTextXY(70, 230, "x"); },
    [] { graphics::ClearDevice(); },
    [] { graphics::SetLineStyle(graphics::DottedLn, 0, graphics::ThickWidth); },
    [] { graphics::Line(0, 0, 1, 1); },
    [] { graphics::MoveTo(1, 1); },
};
// Handed over in a global because the lambda given to RunProgram captures nothing.
DrawingCall gDrawingCall = nullptr;

TEST_F(GraphicsTest, WithoutTheDriverFileTheFirstDrawingCallStopsTheProgram) {
    drive = machine::RamDisk{};
    for (const DrawingCall call : kDrawingCalls) {
        graphics::ResetGraphicsLibrary();
        // The console sink appends and outlives each machine, so text from an earlier round would
        // break the exact comparison below.
        console.text.clear();
        bootMachine();
        gDrawingCall = call;
        gStepsDone = 0;
        const int exitCode = platform::RunProgram(*pc, [] { StartWithoutDriverThenDraw(gDrawingCall); });
        EXPECT_EQ(exitCode, platform::kExitGraphicsError);
        EXPECT_EQ(gStepsDone, 2) << "SetPalette, GetX and GetY go on; " << trace.calls.back() << " stops";
        EXPECT_EQ(gDriver, graphics::grFileNotFound);
        EXPECT_EQ(console.text, "BGI Error: Graphics not initialized (use InitGraph)\n");
        EXPECT_FALSE(display().inGraphicsMode());
        EXPECT_EQ(display().paletteEntry(1), 0) << "the ignored SetPalette changed nothing";
    }
}

}  // namespace
}  // namespace graphics_test

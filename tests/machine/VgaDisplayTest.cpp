// The display's palette model and its raster scan-out in machine time.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "machine/VgaDisplay.h"

namespace machine_test {
namespace {

using machine::MachineTime;
using machine::Rgb6;
using machine::VgaDisplay;

class KeptFrames final : public machine::FrameSink {
public:
    struct Frame {
        std::uint64_t number;
        MachineTime start;
        bool sameAsPrevious;
        std::vector<std::uint32_t> pixels;
        std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * 640 + x]; }
    };
    void frameScannedOut(const machine::ScannedFrame& f) override {
        frames.push_back({f.number, f.start, f.sameAsPrevious, {f.pixels.begin(), f.pixels.end()}});
    }
    std::vector<Frame> frames;
};

// The moment visible line `line` of frame `frame` is read.
MachineTime LineOfFrame(std::uint64_t frame, int line) {
    return VgaDisplay::LineMoment(frame * VgaDisplay::kLinesPerFrame + line);
}

constexpr std::uint32_t kWhite = 0xFFFFFF;

class VgaDisplayTest : public ::testing::Test {
protected:
    VgaDisplayTest() { display.setGraphicsMode(0); }
    void fillScreen(MachineTime at, std::uint8_t entry) {
        for (int y = 0; y < VgaDisplay::kHeight; ++y) display.fillRow(at, y, entry);
    }
    KeptFrames sink;
    VgaDisplay display{sink};
};

TEST_F(VgaDisplayTest, TheDefaultPaletteIsTheSixBitSchemeWithBrownAndWhite) {
    const std::uint8_t entries[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
    for (int e = 0; e < 16; ++e) EXPECT_EQ(display.paletteEntry(e), entries[e]) << e;
    EXPECT_EQ(display.colourRegister(63), (Rgb6{63, 63, 63}));
    EXPECT_EQ(display.colourRegister(20), (Rgb6{42, 21, 0}));  // entry 6: brown
    EXPECT_EQ(display.colourRegister(7), (Rgb6{42, 42, 42}));
    EXPECT_EQ(display.colourRegister(56), (Rgb6{21, 21, 21}));
    EXPECT_EQ(display.colourRegister(0), (Rgb6{}));
    EXPECT_EQ(display.colourRegister(1), (Rgb6{0, 0, 42}));
    EXPECT_EQ(VgaDisplay::ToRgb888({63, 21, 0}), 0xFF5500u);
}

TEST_F(VgaDisplayTest, PaletteWritesKeepFourBitsOfEntryAndSixOfEachLevel) {
    display.setPaletteEntry(0, 17, 0xFF);
    EXPECT_EQ(display.paletteEntry(1), 63);
    display.setColourRegister(0, 300, Rgb6{64, 127, 255});  // register 300 is 44
    EXPECT_EQ(display.colourRegister(44), (Rgb6{0, 63, 63}));
}

TEST(VgaDisplayOutsideGraphicsMode, ShowsBlackUntilTheModeIsSet) {
    KeptFrames sink;
    VgaDisplay display(sink);
    display.plot(0, 5, 5, 15);
    display.finish(LineOfFrame(0, 10));
    ASSERT_EQ(sink.frames.size(), 1u);
    EXPECT_EQ(sink.frames[0].at(5, 5), 0u);
}

// The page's canvas takes bytes red, green, blue, alpha: a display asked for
// them writes every frame's pixels so, opaque, the black before the mode set too.
TEST(VgaDisplayPixelOrder, CanvasOrderGivesEachPixelsRedGreenBlueAndAnOpaqueAlpha) {
    KeptFrames words, bytes;
    VgaDisplay xrgb(words), rgba(bytes, machine::PixelOrder::RgbaBytes);
    for (VgaDisplay* display : {&xrgb, &rgba}) {
        display->scanOutUntil(LineOfFrame(1, 0));  // a frame before the mode set
        display->setGraphicsMode(LineOfFrame(1, 0));
        for (int y = 0; y < VgaDisplay::kHeight; ++y)
            display->fillRow(LineOfFrame(1, 0), y, static_cast<std::uint8_t>(y % 16));
        display->setColourRegister(LineOfFrame(1, 200), 20, Rgb6{63, 32, 1});  // entry 6, mid-frame
        display->finish(LineOfFrame(2, 100));
    }
    ASSERT_EQ(words.frames.size(), 3u);
    ASSERT_EQ(bytes.frames.size(), words.frames.size());
    for (std::size_t f = 0; f < words.frames.size(); ++f) {
        SCOPED_TRACE("frame " + std::to_string(f));
        EXPECT_EQ(bytes.frames[f].sameAsPrevious, words.frames[f].sameAsPrevious);
        for (std::size_t i = 0; i < words.frames[f].pixels.size(); ++i) {
            const std::uint32_t rgb = words.frames[f].pixels[i];
            const std::uint8_t expected[4] = {static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                                              static_cast<std::uint8_t>(rgb), 0xFF};
            ASSERT_EQ(std::memcmp(&bytes.frames[f].pixels[i], expected, 4), 0)
                << "pixel " << i << " of 0x" << std::hex << rgb;
        }
    }
}

TEST_F(VgaDisplayTest, APaletteChangeMidFrameLightsOnlyTheLinesBelowTheBeam) {
    fillScreen(0, 15);
    display.setColourRegister(LineOfFrame(1, 240), 63, Rgb6{63, 0, 0});
    display.scanOutUntil(LineOfFrame(2, 0) + 1);
    ASSERT_EQ(sink.frames.size(), 2u);
    const KeptFrames::Frame& frame = sink.frames[1];
    EXPECT_EQ(frame.number, 1u);
    EXPECT_EQ(frame.at(0, 0), kWhite);
    EXPECT_EQ(frame.at(639, 239), kWhite);
    EXPECT_EQ(frame.at(0, 240), 0xFF0000u);
    EXPECT_EQ(frame.at(639, 479), 0xFF0000u);
    EXPECT_EQ(sink.frames[0].at(320, 479), kWhite);
}

TEST_F(VgaDisplayTest, AFrameDrawnAndClearedBetweenTwoScansIsNeverSeen) {
    display.scanOutUntil(LineOfFrame(0, 480));  // frame 0 done, beam in the vertical blank
    ASSERT_EQ(sink.frames.size(), 1u);
    fillScreen(LineOfFrame(0, 500), 15);
    fillScreen(LineOfFrame(0, 520), 0);
    display.finish(LineOfFrame(1, 100));
    ASSERT_EQ(sink.frames.size(), 2u);
    for (std::uint32_t pixel : sink.frames[1].pixels) ASSERT_EQ(pixel, 0u);
    EXPECT_TRUE(sink.frames[1].sameAsPrevious);
}

// A frame counts as changed exactly when a pixel the beam shows changed:
// a palette change of an entry nobody shows changes nothing, one of an entry
// on a single row changes that row, and the rows read before the change keep
// the old colour.
TEST_F(VgaDisplayTest, OnlyAChangeOfShownColoursChangesTheFrame) {
    display.fillSpan(0, 300, 10, 20, 4);  // entry 4 (register 4) on row 300 only
    display.scanOutUntil(LineOfFrame(1, 0));
    const struct {
        const char* what;
        void (*change)(VgaDisplay&, MachineTime);
        bool frameChanges;
        std::uint32_t row300;
    } cases[] = {
        {"nothing", [](VgaDisplay&, MachineTime) {}, false, 0xAA0000},
        {"an entry not on the screen",
         [](VgaDisplay& d, MachineTime t) {
             d.setColourRegister(t, 5, {63, 63, 63});
         },
         false, 0xAA0000},
        {"the entry on row 300",
         [](VgaDisplay& d, MachineTime t) {
             d.setColourRegister(t, 4, {0, 63, 0});
         },
         true, 0x00FF00},
        {"the entry pointed at another register", [](VgaDisplay& d, MachineTime t) { d.setPaletteEntry(t, 4, 58); },
         true, 0x55FF55},
        {"a pixel written over with its own entry", [](VgaDisplay& d, MachineTime t) { d.plot(t, 15, 300, 4); }, false,
         0x55FF55},
    };
    std::uint64_t frame = 1;
    for (const auto& c : cases) {
        c.change(display, LineOfFrame(frame, 0));
        display.scanOutUntil(LineOfFrame(frame + 1, 0));
        ASSERT_EQ(sink.frames.size(), frame + 1) << c.what;
        EXPECT_EQ(sink.frames[frame].sameAsPrevious, !c.frameChanges) << c.what;
        EXPECT_EQ(sink.frames[frame].at(15, 300), c.row300) << c.what;
        EXPECT_EQ(sink.frames[frame].at(15, 299), 0u) << c.what;
        ++frame;
    }
}

TEST_F(VgaDisplayTest, FramesAreNumberedInOrderAt59Point94PerSecond) {
    // A frame goes to the sink when its last visible line is read: frame 59's
    // at 999.5 ms, frame 60's after the second.
    display.scanOutUntil(machine::kSecond);
    ASSERT_EQ(sink.frames.size(), 60u);
    for (std::size_t f = 0; f < sink.frames.size(); ++f) {
        EXPECT_EQ(sink.frames[f].number, f);
        EXPECT_EQ(sink.frames[f].start, VgaDisplay::FrameMoment(f));
    }
    EXPECT_NEAR(static_cast<double>(VgaDisplay::FrameMoment(1)), 1e9 * 1001 / 60000, 1000.0);
    EXPECT_EQ(VgaDisplay::LineMoment(1), 31'777u);  // 31.469 kHz
    // Nothing changed after the mode was set: every later frame is the same as the one before.
    EXPECT_FALSE(sink.frames[0].sameAsPrevious);
    EXPECT_TRUE(sink.frames[59].sameAsPrevious);
    // The end of the run completes the frame in progress, and only that one.
    display.finish(LineOfFrame(60, 100));
    ASSERT_EQ(sink.frames.size(), 61u);
    EXPECT_EQ(sink.frames.back().number, 60u);
    display.finish(LineOfFrame(60, 100));
    EXPECT_EQ(sink.frames.size(), 61u);
}

TEST(VgaDisplayTiming, TheVerticalRetraceBeginsAfterTheFrontPorchOfEachFrame) {
    const machine::MachineTime retrace0 = VgaDisplay::LineMoment(490);
    const machine::MachineTime retrace1 = VgaDisplay::LineMoment(525 + 490);
    const struct {
        machine::MachineTime at, expected;
    } cases[] = {
        {0, retrace0},
        {retrace0 - 1, retrace0},
        {retrace0, retrace0},
        {retrace0 + 1, retrace1},
        {VgaDisplay::FrameMoment(1), retrace1},
        {VgaDisplay::FrameMoment(1000) + 5, VgaDisplay::LineMoment(1000 * 525 + 490)},
    };
    for (const auto& c : cases) EXPECT_EQ(VgaDisplay::NextVerticalRetrace(c.at), c.expected) << c.at;
}

// A plot brings the beam up to its moment first: lines 0-199 of frame 0 are
// read before it lands.
TEST_F(VgaDisplayTest, ALineReadAfterAPlotShowsItAndTheRowsAboveKeepTheOldPicture) {
    display.plot(LineOfFrame(0, 200), 10, 100, 15);
    display.plot(LineOfFrame(0, 200), 10, 300, 15);
    display.finish(LineOfFrame(1, 0) + 1);
    ASSERT_EQ(sink.frames.size(), 2u);
    EXPECT_EQ(sink.frames[0].at(10, 100), 0u);
    EXPECT_EQ(sink.frames[0].at(10, 300), kWhite);
    EXPECT_EQ(sink.frames[1].at(10, 100), kWhite);
}

// Unwatched, the display hands out nothing while the program draws and
// changes the palette; watched again, its next frame is what a display that
// was watched all along shows.
TEST_F(VgaDisplayTest, UnwatchedItHandsOutNoFramesAndWatchedAgainShowsThePictureAsItStands) {
    KeptFrames watchedAllAlong;
    VgaDisplay reference{watchedAllAlong};
    reference.setGraphicsMode(0);
    display.setPicturesWanted(false);
    for (VgaDisplay* d : {&display, &reference}) {
        for (int y = 0; y < 100; ++y) d->fillRow(0, y, 15);
        d->scanOutUntil(LineOfFrame(2, 50));
        d->setPaletteEntry(LineOfFrame(2, 50), 15, 4);  // white turns red mid-frame
        d->plot(LineOfFrame(2, 50), 10, 300, 15);
        d->scanOutUntil(LineOfFrame(3, 200));
    }
    EXPECT_TRUE(sink.frames.empty()) << "frames handed out while unwatched";
    // Watched again mid-frame: the lines the beam passed are converted at once.
    display.setPicturesWanted(true);
    for (VgaDisplay* d : {&display, &reference}) d->scanOutUntil(LineOfFrame(4, 0));
    ASSERT_EQ(sink.frames.size(), 1u);
    EXPECT_EQ(sink.frames[0].number, 3u);
    EXPECT_FALSE(sink.frames[0].sameAsPrevious);
    EXPECT_EQ(sink.frames[0].pixels, watchedAllAlong.frames.back().pixels);
    EXPECT_EQ(sink.frames[0].at(5, 50), 0xAA0000u) << "a row filled while unwatched, above the beam";
    EXPECT_EQ(sink.frames[0].at(10, 300), 0xAA0000u) << "a pixel plotted while unwatched";
}

}  // namespace
}  // namespace machine_test

namespace machine_test {
namespace {

// Unwatched, the beam reads nothing but keeps the same time: at every moment,
// on and between line edges, as many frames are done as in a watched one.
TEST(VgaDisplayNobodyWatching, TheBeamKeepsTheTimeOfAWatchedOne) {
    KeptFrames sink, nobody;
    VgaDisplay watched(sink), unwatched(nobody);
    unwatched.setPicturesWanted(false);
    for (VgaDisplay* display : {&watched, &unwatched}) display->setGraphicsMode(0);
    const MachineTime moments[] = {LineOfFrame(0, 479),     LineOfFrame(0, 479) + 1, LineOfFrame(0, 480),
                                   LineOfFrame(0, 480) + 1, LineOfFrame(3, 0),       LineOfFrame(7, 200) - 1,
                                   LineOfFrame(7, 480) + 1, LineOfFrame(120, 13)};
    for (const MachineTime at : moments) {
        for (VgaDisplay* display : {&watched, &unwatched}) display->scanOutUntil(at);
        EXPECT_EQ(unwatched.framesScannedOut(), watched.framesScannedOut()) << at;
    }
    for (VgaDisplay* display : {&watched, &unwatched}) display->finish(LineOfFrame(121, 5));
    EXPECT_EQ(unwatched.framesScannedOut(), watched.framesScannedOut());
    EXPECT_EQ(sink.frames.size(), watched.framesScannedOut());
    EXPECT_TRUE(nobody.frames.empty());
}

}  // namespace
}  // namespace machine_test

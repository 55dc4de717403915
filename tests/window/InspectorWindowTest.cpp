// The window's inspector with states made by hand: the panel beside the
// picture, the picture's pixels unchanged, and the state of the frame on
// the screen, not of the frames the machine scanned out ahead of it.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "OpenWindowTest.h"
#include "host/native/window/InspectorPanel.h"
#include "host/native/window/Window.h"
#include "machine/VgaDisplay.h"

namespace {

using machine::kMillisecond;
using machine::ScannedFrame;

constexpr int kPanel = host::InspectorPanel::kWidth;
// The colours of a voice's bar: its place, its loop's bounds and its sample.
constexpr std::uint32_t kPlace = 0xFF5050, kBound = 0xFFFFFF, kWave = 0x7090D0;
// A line of the panel's text with the space below it: ImGui's font and spacing.
constexpr int kTextLine = 13 + 4;

// Sixteen colours of `shade`, none of which the panel draws with on its own.
machine::MachineState StateOf(std::uint64_t frame, std::uint8_t shade) {
    machine::MachineState state;
    state.frame = frame;
    state.time = frame * 16 * kMillisecond;
    for (std::uint8_t entry = 0; entry < 16; ++entry) {
        state.display.entries[entry] = static_cast<std::uint8_t>(entry + 16);
        state.display.colours[entry] = {static_cast<std::uint8_t>(entry * 4 + 1), shade,
                                        static_cast<std::uint8_t>(63 - entry)};
    }
    machine::PaletteWrite entryWritten;
    entryWritten.index = 1;
    entryWritten.colourRegister = 17;
    entryWritten.line = 100;
    machine::PaletteWrite inRetrace;
    inRetrace.kind = machine::PaletteWrite::Kind::ColourRegister;
    inRetrace.index = 20;
    inRetrace.colour = {1, 2, 3};
    state.display.writes = {entryWritten, inRetrace};
    machine::CardState card;
    card.activeVoices = 14;
    card.mixingRateHz = 44100;
    machine::VoiceState& voice = card.voices[0];
    voice.running = true;
    voice.address = 300.5;
    voice.loopStart = 100;
    voice.loopEnd = 900;
    voice.looping = true;
    voice.frequencyControl = 1024;
    voice.pitchHz = 44100;
    voice.volume = 0xEFF;
    voice.pan = 3;
    for (int i = 0; i < 735; ++i) {
        const auto level = static_cast<std::int16_t>(std::lround(12000 * std::sin(i / 20.0)));
        card.output.push_back({level, static_cast<std::int16_t>(-level)});
    }
    state.card = std::move(card);
    return state;
}

// The picture, 640x480 from (0, 0) at factor 1, differs from `picture` in this many pixels.
int PictureDiffers(const host::WindowCapture& shown, const std::vector<std::uint32_t>& picture) {
    int differing = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) differing += shown.pixels[y * shown.width + x] != picture[y * 640 + x];
    return differing;
}

// How many of the state's sixteen entry colours the panel shows somewhere.
int ColoursInPanel(const host::WindowCapture& shown, const machine::MachineState& state) {
    int found = 0;
    for (const machine::Rgb6 colour : state.display.colours) {
        const std::uint32_t rgb = machine::VgaDisplay::ToRgb888(colour);
        bool seen = false;
        for (int y = 0; y < shown.height && !seen; ++y)
            for (int x = 640; x < shown.width && !seen; ++x) seen = shown.pixels[y * shown.width + x] == rgb;
        found += seen;
    }
    return found;
}

class InspectorWindowTest : public window_test::OpenWindowTest {
protected:
    void SetUp() override {
        OpenWindowTest::SetUp();
        if (IsSkipped()) return;
        // At its own size, the picture lies at (0, 0) with the panel from x = 640.
        window.reset();
        std::string whyNot;
        window = host::Window::Open(whyNot, {.scale = 1});
        ASSERT_NE(window, nullptr) << whyNot;
    }
    void pressTab() {
        pushKey(SDLK_TAB, SDL_SCANCODE_TAB, KMOD_NONE);
        window->pumpEvents();
    }
    void moveMouse(int x, int y) {
        SDL_Event event{};
        event.type = SDL_MOUSEMOTION;
        event.motion.windowID = window->id();
        event.motion.x = x;
        event.motion.y = y;
        SDL_PushEvent(&event);
        window->pumpEvents();
    }
    void pushButton(int x, int y, Uint8 button) {
        SDL_Event event{};
        event.type = SDL_MOUSEBUTTONDOWN;
        event.button.windowID = window->id();
        event.button.button = button;
        event.button.state = SDL_PRESSED;
        event.button.x = x;
        event.button.y = y;
        SDL_PushEvent(&event);
        window->pumpEvents();
    }
    void scanOut(const machine::MachineState& state, const std::vector<std::uint32_t>& picture) {
        window->inspectorStates().stateAt(state);
        window->frameScannedOut(ScannedFrame{state.frame, state.time, picture, false});
    }
};

TEST_F(InspectorWindowTest, TabWidensTheWindowByThePanelOfTheFrameShownAndThePictureKeepsItsPixels) {
    std::vector<std::uint32_t> picture(640 * 480);
    for (std::size_t i = 0; i < picture.size(); ++i)
        picture[i] = static_cast<std::uint32_t>(i * 2654435761u) & 0xFFFFFF;
    const std::vector<std::uint32_t> next(640 * 480, 0x123456);

    // An 8-bit sine where the voice loops.
    std::vector<std::uint8_t> memory(1 << 20, 0);
    for (int address = 100; address < 900; ++address)
        memory[address] = static_cast<std::uint8_t>(std::lround(100 * std::sin(address / 30.0)));
    window->inspectorStates().readSamplesFrom(memory.data());

    pressTab();
    EXPECT_EQ(window->takeControl(), host::PlayerControl::ToggleInspector) << "the run hears of Tab too";
    ASSERT_TRUE(window->inspecting());
    int width = 0, height = 0;
    window->size(width, height);
    EXPECT_EQ(width, 640 + kPanel);
    EXPECT_EQ(height, 480);

    // The machine runs ahead: frame 2's state and picture come before frame 1 is shown.
    const machine::MachineState first = StateOf(1, 10), second = StateOf(2, 50);
    scanOut(first, picture);
    scanOut(second, next);
    window->presentDue(first.time);
    host::WindowCapture shown = window->capture();
    ASSERT_EQ(shown.width, 640 + kPanel);
    ASSERT_EQ(shown.height, 480);
    EXPECT_EQ(PictureDiffers(shown, picture), 0);
    EXPECT_EQ(ColoursInPanel(shown, first), 16) << "the swatches of the frame shown";
    EXPECT_EQ(ColoursInPanel(shown, second), 0) << "the state of a frame not shown yet";
    // The beam strip beside the picture marks line 100, where the entry was written, and only there.
    const auto strip = [&](int y) { return shown.pixels[y * shown.width + 644]; };
    EXPECT_NE(strip(100), strip(99));
    EXPECT_EQ(strip(99), strip(300));
    // What is drawn is the inspector model's output for the frame, the page's too.
    const host::InspectorView view =
        host::Inspect({first, "start-up", ""}, memory.data(), host::InspectorStates::kLayout);
    std::vector<int> marked;
    for (int y = 0; y < 480; ++y)
        if (strip(y) != strip(99)) marked.push_back(y);
    EXPECT_EQ(marked, view.beamMarks);
    for (const host::InspectorView::Swatch& swatch : view.swatches)
        EXPECT_TRUE(std::find(shown.pixels.begin(), shown.pixels.end(), swatch.rgb) != shown.pixels.end())
            << "no swatch of register " << swatch.colourRegister;

    // The running voice's bar: the place it plays at, a quarter of the way through its loop, between the loop's bounds.
    int bar = -1;
    for (int y = 0; y < shown.height && bar < 0; ++y)
        for (int x = 640; x < shown.width && bar < 0; ++x)
            if (shown.pixels[y * shown.width + x] == kPlace) bar = y;
    ASSERT_GE(bar, 0) << "no voice's bar";
    std::vector<int> bounds, place, wave;
    for (int x = 640; x < shown.width; ++x) {
        const std::uint32_t pixel = shown.pixels[bar * shown.width + x];
        if (pixel == kBound) bounds.push_back(x);
        if (pixel == kPlace) place.push_back(x);
    }
    ASSERT_EQ(bounds.size(), 4u) << "two marks two pixels wide";
    ASSERT_EQ(place.size(), 2u);
    EXPECT_NEAR(double(place[0] - bounds[0]) / (bounds[2] - bounds[0]), (300.5 - 100) / (900 - 100), 0.01);
    int waveform = 0;
    for (int y = bar - 8; y < bar + 8; ++y)
        for (int x = bounds[0]; x < bounds[2]; ++x) waveform += shown.pixels[y * shown.width + x] == kWave;
    EXPECT_GT(waveform, 100) << "the sample read from card memory";

    // The mouse over a swatch shows its values beside it; away from the panel, the panel is as it was.
    int swatchX = -1, swatchY = -1;
    const std::uint32_t entry9 = machine::VgaDisplay::ToRgb888(first.display.colours[9]);
    for (int y = 0; y < shown.height && swatchX < 0; ++y)
        for (int x = 640; x < shown.width && swatchX < 0; ++x)
            if (shown.pixels[y * shown.width + x] == entry9) swatchX = x + 2, swatchY = y + 2;
    ASSERT_GE(swatchX, 0) << "no swatch of entry 9";
    const host::WindowCapture before = window->capture();
    const auto panelDiffers = [&](const host::WindowCapture& a, const host::WindowCapture& b) {
        int differing = 0;
        for (int y = 0; y < a.height; ++y)
            for (int x = 640; x < a.width; ++x) differing += a.pixels[y * a.width + x] != b.pixels[y * b.width + x];
        return differing;
    };
    moveMouse(swatchX, swatchY);
    const host::WindowCapture hovered = window->capture();
    EXPECT_GT(panelDiffers(hovered, before), 500) << "no values beside the swatch";
    EXPECT_EQ(PictureDiffers(hovered, picture), 0) << "the picture stays as it was";
    moveMouse(100, 100);
    EXPECT_EQ(panelDiffers(window->capture(), before), 0);

    window->presentDue(second.time);
    shown = window->capture();
    EXPECT_EQ(PictureDiffers(shown, next), 0);
    EXPECT_EQ(ColoursInPanel(shown, second), 16);

    pressTab();
    EXPECT_FALSE(window->inspecting());
    window->size(width, height);
    EXPECT_EQ(width, 640);
    shown = window->capture();
    ASSERT_EQ(shown.width, 640);
    EXPECT_EQ(PictureDiffers(shown, next), 0);
}

// A click on a voice's row hears it alone, again hears every voice; a
// right-click mutes a voice; a click on the voices' heading hears every voice.
// The panel shows each choice, and the run hears of it.
TEST_F(InspectorWindowTest, ClicksOnTheVoicesChooseWhichTheListenerHears) {
    host::HeardVoices heard;
    window->chooseVoicesIn(&heard);
    machine::MachineState state = StateOf(1, 10);
    machine::VoiceState second = state.card->voices[0];
    second.pan = 12;
    state.card->voices[1] = second;
    const std::vector<std::uint8_t> memory(1 << 20, 0);
    window->inspectorStates().readSamplesFrom(memory.data());
    pressTab();
    ASSERT_TRUE(window->takeControl());
    scanOut(state, std::vector<std::uint32_t>(640 * 480, 0));
    window->presentDue(state.time);
    // Each voice's bar holds its place's mark: voice 0's above voice 1's.
    std::vector<int> bars;
    const host::WindowCapture shown = window->capture();
    for (int y = 0, last = -2; y < shown.height; ++y)
        for (int x = 640; x < shown.width; ++x)
            if (shown.pixels[y * shown.width + x] == kPlace) {
                if (y > last + 1) bars.push_back(y);
                last = y;
                break;
            }
    ASSERT_EQ(bars.size(), 2u);
    const int left = 640 + 200;

    const auto panel = [&] { return window->capture().pixels; };
    std::vector<std::vector<std::uint32_t>> seen{panel()};
    const auto choose = [&](int y, Uint8 button) {
        pushButton(left, y, button);
        EXPECT_TRUE(window->takeVoicesChosen());
        EXPECT_FALSE(window->takeVoicesChosen()) << "told once";
        const std::vector<std::uint32_t> now = panel();
        EXPECT_NE(now, seen.back()) << "the panel does not show the choice";
        seen.push_back(now);
    };
    choose(bars[1], SDL_BUTTON_LEFT);
    EXPECT_TRUE(heard.alone(1));
    choose(bars[1], SDL_BUTTON_LEFT);
    EXPECT_TRUE(heard.every()) << "a second click hears every voice again";
    EXPECT_EQ(seen.back(), seen.front());
    choose(bars[0], SDL_BUTTON_RIGHT);
    EXPECT_EQ(heard.voices(), ~std::uint32_t{1}) << "voice 0 muted";
    choose(bars[1], SDL_BUTTON_RIGHT);
    EXPECT_EQ(heard.voices(), ~std::uint32_t{3});
    // The heading's line lies a line above voice 0's, whose own lies a line above its bar.
    choose(bars[0] - 2 * kTextLine + kTextLine / 2, SDL_BUTTON_LEFT);
    EXPECT_TRUE(heard.every());
    EXPECT_EQ(panel(), seen.front());

    // Away from the voices and the panel, a click chooses nothing.
    pushButton(100, 100, SDL_BUTTON_LEFT);
    pushButton(left, 5, SDL_BUTTON_LEFT);
    EXPECT_FALSE(window->takeVoicesChosen());
    window->chooseVoicesIn(nullptr);
}

// At the largest factor that fits the screen (2, on the 1280x1024 screen),
// a window widened by the panel would run past the screen's edge: it keeps
// to the screen, the panel at its right edge, and the picture takes the
// largest whole factor that fits in the room beside it, exact and centred;
// closed, the window is as it was.
TEST_F(InspectorWindowTest, AWindowThatWouldRunPastTheScreensEdgeKeepsToItThePictureExactBesideThePanel) {
    window.reset();
    std::string whyNot;
    window = host::Window::Open(whyNot);
    ASSERT_NE(window, nullptr) << whyNot;
    int width = 0, height = 0;
    window->size(width, height);
    ASSERT_EQ(width, 2 * 640) << "the window at factor 2 fills the screen's width";
    std::vector<std::uint32_t> picture(640 * 480);
    for (std::size_t i = 0; i < picture.size(); ++i)
        picture[i] = static_cast<std::uint32_t>(i * 2654435761u) & 0xFFFFFF;
    const machine::MachineState state = StateOf(1, 10);
    pressTab();
    scanOut(state, picture);
    window->presentDue(state.time);
    window->size(width, height);
    EXPECT_EQ(width, kScreenWidth) << "the window runs past the screen's edge";
    EXPECT_EQ(height, 2 * 480);
    const host::WindowCapture shown = window->capture();
    ASSERT_EQ(shown.width, kScreenWidth);
    // The picture at factor 1, centred in the 800x960 left of the panel.
    const int left = (kScreenWidth - kPanel - 640) / 2, top = (960 - 480) / 2;
    int differing = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            differing += shown.pixels[(top + y) * shown.width + left + x] != picture[y * 640 + x];
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(ColoursInPanel(shown, state), 16) << "the panel at the window's right edge";
    pressTab();
    window->size(width, height);
    EXPECT_EQ(width, 2 * 640);
    EXPECT_EQ(height, 2 * 480);
}

}  // namespace

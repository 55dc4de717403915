#pragma once
// The window a person watches the intro in: the frames the display scans out,
// scaled by the largest whole factor that fits (or the one asked for),
// centred on black, shown when their moment comes on the wall clock. It is
// also where the break keys come from: Ctrl+C, Esc, q (and closing the
// window) end the run, Ctrl+Break is recorded; no other key reaches the
// program. F11 and Alt+Enter toggle fullscreen. The player's keys (pause,
// seeks, volume, screenshot) become controls for the run to take. Tab opens
// or closes the inspector: the window widens by a panel of the machine's
// state at the frame shown, and the picture keeps its place and its pixels;
// a click on a voice there hears it alone, a right-click mutes it.
// V switches between the exact picture and the monitor look.

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/common/DueFrames.h"
#include "host/common/Look.h"
#include "host/common/PlayerControl.h"
#include "host/native/sdl/SdlSubsystem.h"
#include "host/native/window/InspectorPanel.h"
#include "host/native/window/InspectorStates.h"
#include "host/native/window/WindowPicture.h"
#include "machine/MachineTime.h"
#include "machine/Sinks.h"

namespace host {

struct WindowSettings {
    std::optional<int> scale;  // the whole factor; none: the largest that fits
    bool fullscreen = false;
};

class Window final : public machine::FrameSink {
public:
    // Opens the window titled "plomf" at the whole-factor size that fits the
    // usable display area (or at `settings.scale`); null and the reason when
    // there is no display.
    static std::unique_ptr<Window> Open(std::string& whyNot, const WindowSettings& settings = {});
    ~Window() override;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Keeps the frame until its moment to be shown comes.
    void frameScannedOut(const machine::ScannedFrame& frame) override;
    // Shows the newest kept frame whose first line lies at or before `shownUpTo`.
    void presentDue(machine::MachineTime shownUpTo);
    // Handles what the window system sent: break keys, closing, fullscreen, redraws.
    void pumpEvents();
    // After the end of the run: keeps the last picture until the window is
    // closed, a key is pressed or Ctrl-C is pressed on the keyboard; returns at
    // once when it was closed during the run or nobody can see it (SDL's
    // dummy and offscreen drivers).
    void waitForCloseOrKey();
    // While the run is paused: waits for the next key and gives its control;
    // none for any other key, closing or a Ctrl-C (which reach the keyboard
    // as ever), and for a click that chose the voices heard (takeVoicesChosen).
    std::optional<PlayerControl> waitForKey();

    // The oldest control asked for and not taken yet, if any.
    std::optional<PlayerControl> takeControl();
    // A replay begins: the frames waiting and their states are forgotten, the
    // picture stays until the next; the controls not taken yet stay for the
    // replayed run.
    void restart() {
        waiting_.restart();
        states_.restart();
    }
    // Where the machine's states and the program's calls go for the
    // inspector; it keeps the last few frames' states, open or not.
    InspectorStates& inspectorStates() { return states_; }
    bool inspecting() const { return inspecting_; }
    // Opens or closes the inspector (Tab does too); when its module cannot be
    // loaded, one line says so and the window goes on without it.
    void toggleInspector();
    // The inspector's clicks on the voices choose in `heard` which voices the
    // listener hears (none: they choose nothing).
    void chooseVoicesIn(HeardVoices* heard) { heard_ = heard; }
    // Whether a click chose other voices since this was last asked.
    bool takeVoicesChosen() { return std::exchange(voicesChosen_, false); }
    // The moment of the frame shown, once one is.
    std::optional<machine::MachineTime> shownFrameStart() const { return waiting_.shownStart(); }
    // The picture of the frame shown, 640x480 (null before the first).
    const std::vector<std::uint32_t>* shownPicture() const { return waiting_.shownPicture(); }
    void setTitle(const std::string& title);
    // Shows the picture in `look`; V switches between it and the exact picture
    // (between the exact one and the plain monitor look when it is exact).
    void setLook(const Look& look);

    // Reads back what the window shows now (for checks of the picture).
    WindowCapture capture();
    // The window system's number for the window, which its events carry.
    std::uint32_t id() const;
    bool fullscreen() const;
    // The window's size in screen coordinates.
    void size(int& width, int& height) const;

private:
    enum class EventOutcome { Nothing, KeyPressed, CloseRequested };
    // A key pressed during the run: a break key, or a control to keep.
    void routeKey(const SDL_Event& event);

    Window(std::unique_ptr<SdlSubsystem> video, SDL_Window* window, std::unique_ptr<WindowPicture> picture);
    // Does what the event asks of the window itself (a redraw, fullscreen)
    // and says what is left for the run.
    EventOutcome applyToWindow(const SDL_Event& event);
    // Every event waiting, each applied to the window and its keys routed.
    void drainEventQueue();
    // The person closed the window: the run ends as on Ctrl+C.
    void closeRequested();
    // The display is gone: from now on the window is closed and calls nothing.
    void loseDisplay();
    void toggleFullscreen();
    // The exact picture, or the monitor look (the one asked for, else the plain one).
    void toggleLook();
    // Draws the panel for the frame shown at the window's height.
    void drawPanel();
    // The mouse moved to `at` in the window (none: it left): over the panel, the values under it show.
    void pointAt(std::optional<std::pair<int, int>> at);
    // A mouse button went down at `at`: over a voice in the panel, it chooses what is heard.
    void clickAt(std::pair<int, int> at, std::uint8_t button);

    std::unique_ptr<SdlSubsystem> video_;
    SDL_Window* window_;
    std::unique_ptr<WindowPicture> picture_;
    DueFrames waiting_;
    InspectorStates states_;
    std::unique_ptr<InspectorPanel> panel_;  // made when the inspector first opens
    bool inspecting_ = false;
    std::optional<InspectorPanel::Pointer> pointer_;  // where the mouse is over the panel
    int widenedBy_ = 0;  // how much the panel widened the window: its width, or up to the screen's edge
    HeardVoices* heard_ = nullptr;
    bool voicesChosen_ = false;
    bool closed_ = false;  // closing was asked for during the run
    bool lost_ = false;    // the display was lost
    bool presentedAny_ = false;
    std::deque<PlayerControl> controls_;
    std::string title_ = "plomf";
    Look look_;
    Look monitorLook_{.monitor = true};
};

}  // namespace host

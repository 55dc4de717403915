#include "host/native/window/Window.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <string_view>

#include "host/common/WindowScale.h"
#include "host/native/keys/HostKeyboard.h"
#include "host/native/sdl/SdlLibrary.h"
#include "host/native/timing/TimingLog.h"
#include "host/native/window/DisplayDiagnosis.h"
#include "host/native/window/DisplayLoss.h"

namespace host {
namespace {

enum class BreakKey { None, CtrlC, CtrlBreak };

// How often a wait for a key looks for a Ctrl-C from the terminal, which has
// no event of its own.
constexpr int kBreakLookMs = 100;

// The break keys as the PC's keyboard gave them: Ctrl+C, and Ctrl+Pause,
// which is Break (some window systems send it as its own Cancel key).
BreakKey BreakKeyOf(const SDL_Keysym& key) {
    if (key.sym == SDLK_CANCEL) return BreakKey::CtrlBreak;
    if (!(key.mod & KMOD_CTRL)) return BreakKey::None;
    if (key.sym == SDLK_c) return BreakKey::CtrlC;
    if (key.scancode == SDL_SCANCODE_PAUSE || key.sym == SDLK_PAUSE) return BreakKey::CtrlBreak;
    return BreakKey::None;
}

// Esc and q end the run as Ctrl+C does.
bool EndsTheRun(const SDL_Keysym& key) {
    return !(key.mod & KMOD_CTRL) && (key.sym == SDLK_ESCAPE || key.sym == SDLK_q);
}

// The player's keys; none for the others. Pause without Ctrl pauses, as the
// PC's BIOS did; "=" is "+" without Shift; Shift makes a frame step a second.
// J, K and L and the digits are a video site's.
std::optional<PlayerControl> ControlOf(const SDL_Keysym& key) {
    const bool shift = (key.mod & KMOD_SHIFT) != 0;
    if (key.sym >= SDLK_0 && key.sym <= SDLK_9 && !shift) return SeekToTenth(key.sym - SDLK_0);
    switch (key.sym) {
        case SDLK_PERIOD: return shift ? PlayerControl::StepSecondForward : PlayerControl::StepForward;
        case SDLK_COMMA: return shift ? PlayerControl::StepSecondBack : PlayerControl::StepBack;
        case SDLK_GREATER: return PlayerControl::StepSecondForward;
        case SDLK_LESS: return PlayerControl::StepSecondBack;
        case SDLK_PAUSE:
        case SDLK_SPACE:
        case SDLK_k: return PlayerControl::TogglePause;
        case SDLK_j: return PlayerControl::SeekBackLong;
        case SDLK_l: return PlayerControl::SeekForwardLong;
        case SDLK_END: return PlayerControl::SeekToEnd;
        case SDLK_LEFT: return PlayerControl::SeekBack;
        case SDLK_RIGHT: return PlayerControl::SeekForward;
        case SDLK_HOME: return PlayerControl::SeekToStart;
        case SDLK_PAGEUP: return PlayerControl::PreviousScene;
        case SDLK_PAGEDOWN: return PlayerControl::NextScene;
        case SDLK_m: return PlayerControl::ToggleMute;
        case SDLK_PLUS:
        case SDLK_EQUALS:
        case SDLK_KP_PLUS: return PlayerControl::VolumeUp;
        case SDLK_MINUS:
        case SDLK_KP_MINUS: return PlayerControl::VolumeDown;
        case SDLK_F12: return PlayerControl::SaveScreenshot;
        case SDLK_TAB: return PlayerControl::ToggleInspector;
        default: return std::nullopt;
    }
}

bool IsModifier(const SDL_Keysym& key) {
    switch (key.sym) {
        case SDLK_LSHIFT:
        case SDLK_RSHIFT:
        case SDLK_LCTRL:
        case SDLK_RCTRL:
        case SDLK_LALT:
        case SDLK_RALT:
        case SDLK_LGUI:
        case SDLK_RGUI:
        case SDLK_MODE:
        case SDLK_CAPSLOCK: return true;
        default: return false;
    }
}

bool TogglesFullscreen(const SDL_Keysym& key) {
    const bool enter = key.sym == SDLK_RETURN || key.sym == SDLK_KP_ENTER;
    return key.sym == SDLK_F11 || (enter && (key.mod & KMOD_ALT));
}

// V, alone: the exact picture or the monitor look.
bool TogglesLook(const SDL_Keysym& key) { return key.sym == SDLK_v && !(key.mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)); }

// SDL's video drivers for the display servers the environment names, in the order to try them.
std::string DisplayServersNamed() {
    std::string drivers;
    if (std::getenv("WAYLAND_DISPLAY")) drivers = "wayland";
    if (std::getenv("DISPLAY")) drivers += drivers.empty() ? "x11" : ",x11";
    return drivers;
}

// The area the window may take: the usable part of the display it opens on.
SDL_Rect UsableArea() {
    SDL_Rect area{0, 0, kPictureWidth, kPictureHeight};
    if (Sdl().GetDisplayUsableBounds(0, &area) != 0) Sdl().GetDisplayBounds(0, &area);
    return area;
}

// Whether SDL's video driver shows the window to anybody.
bool Visible() {
    const std::string_view driver = Sdl().GetCurrentVideoDriver() ? Sdl().GetCurrentVideoDriver() : "";
    return driver != "dummy" && driver != "offscreen";
}

}  // namespace

std::unique_ptr<Window> Window::Open(std::string& whyNot, const WindowSettings& settings) {
    // Without a display server SDL would fall back to drawing into memory,
    // which nobody sees: unless SDL_VIDEODRIVER says otherwise, only the
    // display servers the environment names are tried.
    const bool driverAsked = std::getenv("SDL_VIDEODRIVER") != nullptr;
    const std::string servers = driverAsked ? "" : DisplayServersNamed();
    if (!driverAsked && servers.empty()) {
        whyNot = "no display (neither DISPLAY nor WAYLAND_DISPLAY is set)";
        return nullptr;
    }
    if (!LoadSdl(whyNot)) {
        whyNot = "no display (" + whyNot + ")";
        return nullptr;
    }
    if (!driverAsked) Sdl().SetHint(SDL_HINT_VIDEODRIVER, servers.c_str());
    // Without a session bus, SDL's D-Bus library would start one for the
    // screen saver and input method services, by running dbus-launch: a
    // process that may outlive the run, and some milliseconds before the
    // first frame. The intro takes no text, and a 47-second run can do
    // without the screen saver call.
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0);
    // The terminal's break keys are the host's to catch, not SDL's.
    Sdl().SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The picture goes into the window system's shared-memory framebuffer,
    // drawn there by the program or by SDL's software renderer (see
    // WindowPicture). An OpenGL context takes tens of milliseconds to create
    // and, on a machine without a GPU, runs a software rasteriser for every
    // frame besides. SDL_RENDER_DRIVER and SDL_FRAMEBUFFER_ACCELERATION in the
    // environment still choose otherwise.
    Sdl().SetHint(SDL_HINT_RENDER_DRIVER, "software");
    Sdl().SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    auto video = std::make_unique<SdlSubsystem>(SDL_INIT_VIDEO);
    if (!video->started()) {
        whyNot = "no display (" + (driverAsked ? video->whyNot() : WhyNoDisplay(video->whyNot())) + ")";
        return nullptr;
    }
    const SDL_Rect area = UsableArea();
    const int fits = WholeScaleFactor(area.w, area.h);
    int factor = settings.scale.value_or(fits);
    if (factor > fits) {
        std::fprintf(stderr,
                     "plomf: --scale %d makes a %dx%d window, larger than the screen's %dx%d; using %d, the "
                     "largest that fits\n",
                     factor, kPictureWidth * factor, kPictureHeight * factor, area.w, area.h, fits);
        factor = fits;
    }
    const Uint32 flags = SDL_WINDOW_RESIZABLE | (settings.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    SDL_Window* window = Sdl().CreateWindow("plomf", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                            kPictureWidth * factor, kPictureHeight * factor, flags);
    std::unique_ptr<WindowPicture> picture = window ? WindowPicture::For(window, whyNot) : nullptr;
    if (!picture) {
        whyNot = "cannot open a window (" + (window ? whyNot : std::string(Sdl().GetError())) + ")";
        if (window) Sdl().DestroyWindow(window);
        return nullptr;
    }
    std::unique_ptr<Window> opened(new Window(std::move(video), window, std::move(picture)));

    CatchDisplayLoss();
    return opened;
}

Window::Window(std::unique_ptr<SdlSubsystem> video, SDL_Window* window, std::unique_ptr<WindowPicture> picture)
    : video_(std::move(video)), window_(window), picture_(std::move(picture)) {
    // Until the first frame the screen is black, as the monitor's is.
    picture_->show(std::vector<std::uint32_t>(static_cast<std::size_t>(kPictureWidth) * kPictureHeight, 0));
}

Window::~Window() {
    // After the display was lost, and when it goes while the window closes,
    // SDL's video is left as it is: every call could meet the loss again.
    const bool closed = !lost_ && DuringDisplayCall([this] {
        picture_.reset();
        Sdl().DestroyWindow(window_);
    });
    if (!closed) {
        static_cast<void>(picture_.release());
        static_cast<void>(video_.release());
    }
}

void Window::frameScannedOut(const machine::ScannedFrame& frame) { waiting_.frameScannedOut(frame); }

void Window::presentDue(machine::MachineTime shownUpTo) {
    if (lost_) return;
    const std::optional<DueFrames::Due> due = waiting_.takeDue(shownUpTo);
    if (!due) return;
    // A repeated picture still has a state of its own.
    if (inspecting_ && !DuringDisplayCall([this] { drawPanel(); })) return loseDisplay();
    if (!due->picture) return;
    const std::vector<std::uint32_t>* pixels = due->picture;
    if (!DuringDisplayCall([&] { picture_->show(*pixels); })) return loseDisplay();
    if (!presentedAny_) {
        presentedAny_ = true;
        LogWallClockMoment("first frame presented");
    }
}

void Window::pumpEvents() {
    if (!lost_ && !DuringDisplayCall([this] { drainEventQueue(); })) loseDisplay();
}

void Window::loseDisplay() {
    lost_ = true;
    closed_ = true;
    std::fputs("plomf: lost the window or its display; the run ends as when the window is closed\n", stderr);
    HostKeyboard().pressCtrlC();
}

void Window::drainEventQueue() {
    SDL_Event event;
    while (Sdl().PollEvent(&event)) {
        const EventOutcome outcome = applyToWindow(event);
        if (outcome == EventOutcome::CloseRequested) closeRequested();
        if (outcome == EventOutcome::KeyPressed) routeKey(event);
    }
}

void Window::closeRequested() {
    closed_ = true;
    HostKeyboard().pressCtrlC();
}

void Window::routeKey(const SDL_Event& event) {
    switch (BreakKeyOf(event.key.keysym)) {
        case BreakKey::CtrlC: HostKeyboard().pressCtrlC(); return;
        case BreakKey::CtrlBreak: HostKeyboard().pressCtrlBreak(); return;
        case BreakKey::None: break;
    }
    if (EndsTheRun(event.key.keysym)) {
        HostKeyboard().pressCtrlC();
        return;
    }
    const std::optional<PlayerControl> control = ControlOf(event.key.keysym);
    if (!control) return;
    // The window opens the inspector itself; the run hears of it too, and a paused run stays paused.
    if (*control == PlayerControl::ToggleInspector) toggleInspector();
    controls_.push_back(*control);
}

void Window::toggleInspector() {
    if (lost_) return;
    if (!inspecting_ && !panel_) {
        std::string whyNot;
        panel_ = OpenInspectorPanel(whyNot);
        if (!panel_) {
            std::fprintf(stderr, "plomf: the inspector is not available (%s); the run goes on without it\n",
                         whyNot.c_str());
            return;
        }
    }
    inspecting_ = !inspecting_;
    states_.setPanelOpen(inspecting_);
    const bool kept = DuringDisplayCall([this] {
        // A window of the picture's own size widens by the panel, so the
        // picture keeps its factor and its place, and closing it takes the
        // width off again. Fullscreen, and in a window that would run past
        // the screen's edge, the panel takes the right edge of the room there
        // is, and the picture the largest whole factor that fits beside it.
        if (!fullscreen()) {
            int width = 0, height = 0;
            size(width, height);
            const SDL_Rect area = UsableArea();
            if (inspecting_)
                widenedBy_ =
                    std::clamp(std::max(area.w, InspectorPanel::kWidth + 1) - width, 0, InspectorPanel::kWidth);
            const int widened = std::max(width + (inspecting_ ? widenedBy_ : -widenedBy_), 1);
            Sdl().SetWindowSize(window_, widened, height);
            // Moved left as far as the widened window needs to stay on the screen.
            int x = 0, y = 0;
            Sdl().GetWindowPosition(window_, &x, &y);
            if (x + widened > area.x + area.w)
                Sdl().SetWindowPosition(window_, std::max(area.x, area.x + area.w - widened), y);
        }
        if (inspecting_)
            drawPanel();
        else
            picture_->showPanel({});
    });
    if (!kept) loseDisplay();
}

void Window::drawPanel() {
    int width = 0, height = 0;
    Sdl().GetWindowSize(window_, &width, &height);
    const std::optional<std::uint64_t> shown = waiting_.shownNumber();
    const InspectorView* frame = shown && waiting_.shownStart() ? states_.of(*shown) : nullptr;
    picture_->showPanel(
        panel_->draw(frame, height, picture_->placeIn(width, height), pointer_, heard_ ? *heard_ : HeardVoices{}));
}

std::optional<PlayerControl> Window::waitForKey() {
    if (lost_) return std::nullopt;
    std::optional<PlayerControl> control;
    const bool kept = DuringDisplayCall([&] {
        SDL_Event event;
        while (!HostKeyboard().ctrlCPressed()) {
            if (!Sdl().WaitEventTimeout(&event, kBreakLookMs)) continue;
            const EventOutcome outcome = applyToWindow(event);
            if (outcome == EventOutcome::CloseRequested) closeRequested();
            if (voicesChosen_) return;  // for the run to take at once
            if (outcome != EventOutcome::KeyPressed) continue;
            routeKey(event);
            control = takeControl();
            return;
        }
    });
    if (!kept) {
        loseDisplay();
        return std::nullopt;
    }
    return control;
}

std::optional<PlayerControl> Window::takeControl() {
    if (controls_.empty()) return std::nullopt;
    const PlayerControl control = controls_.front();
    controls_.pop_front();
    return control;
}

void Window::setTitle(const std::string& title) {
    if (lost_ || title == title_) return;
    title_ = title;
    if (!DuringDisplayCall([this] { Sdl().SetWindowTitle(window_, title_.c_str()); })) loseDisplay();
}

void Window::waitForCloseOrKey() {
    if (closed_) return;     // the window was closed during the run
    if (!Visible()) return;  // nobody could press a key
    // The frame the end of the run completed may still be waiting.
    presentDue(~machine::MachineTime{0});
    setTitle("plomf - ended, press a key to close");
    // A Ctrl-C from the terminal ends the wait too.
    const bool kept = DuringDisplayCall([this] {
        SDL_Event event;
        while (!HostKeyboard().ctrlCPressed()) {
            if (Sdl().WaitEventTimeout(&event, kBreakLookMs) && applyToWindow(event) != EventOutcome::Nothing) return;
        }
    });
    if (!kept) loseDisplay();
}

Window::EventOutcome Window::applyToWindow(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT: return EventOutcome::CloseRequested;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_CLOSE: return EventOutcome::CloseRequested;
                case SDL_WINDOWEVENT_EXPOSED: picture_->redraw(); break;
                case SDL_WINDOWEVENT_LEAVE: pointAt(std::nullopt); break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    // The panel is as high as the window.
                    if (inspecting_) drawPanel();
                    picture_->redraw();
                    break;
                default: break;
            }
            return EventOutcome::Nothing;
        case SDL_MOUSEMOTION: pointAt(std::pair{event.motion.x, event.motion.y}); return EventOutcome::Nothing;
        case SDL_MOUSEBUTTONDOWN:
            clickAt(std::pair{event.button.x, event.button.y}, event.button.button);
            return EventOutcome::Nothing;
        case SDL_KEYDOWN:
            // A modifier alone is half of a key yet to come (Shift+., Ctrl+C).
            if (event.key.repeat || IsModifier(event.key.keysym)) return EventOutcome::Nothing;
            if (TogglesFullscreen(event.key.keysym)) {
                toggleFullscreen();
                return EventOutcome::Nothing;
            }
            if (TogglesLook(event.key.keysym)) {
                toggleLook();
                return EventOutcome::Nothing;
            }
            return EventOutcome::KeyPressed;
        default: return EventOutcome::Nothing;
    }
}

void Window::pointAt(std::optional<std::pair<int, int>> at) {
    if (!inspecting_) return;
    int width = 0, height = 0;
    size(width, height);
    const int panelLeft = width - InspectorPanel::kWidth;
    std::optional<InspectorPanel::Pointer> pointer;
    if (at && at->first >= panelLeft) pointer = InspectorPanel::Pointer{at->first - panelLeft, at->second};
    if (!pointer && !pointer_) return;
    pointer_ = pointer;
    drawPanel();
    picture_->redraw();
}

void Window::clickAt(std::pair<int, int> at, std::uint8_t button) {
    if (!inspecting_ || !heard_ || (button != SDL_BUTTON_LEFT && button != SDL_BUTTON_RIGHT)) return;
    int width = 0, height = 0;
    size(width, height);
    const int panelLeft = width - InspectorPanel::kWidth;
    if (at.first < panelLeft) return;
    const std::optional<int> voice = panel_->voiceAt({at.first - panelLeft, at.second});
    if (!voice) return;
    if (*voice == InspectorPanel::kVoicesHeading)
        heard_->hearEvery();
    else if (button == SDL_BUTTON_LEFT)
        heard_->solo(*voice);
    else
        heard_->toggleMute(*voice);
    voicesChosen_ = true;
    drawPanel();
    picture_->redraw();
}

void Window::toggleFullscreen() {
    Sdl().SetWindowFullscreen(window_, fullscreen() ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    picture_->redraw();
}

void Window::setLook(const Look& look) {
    if (look.monitor) monitorLook_ = look;
    look_ = look;
    if (!lost_ && !DuringDisplayCall([this] { picture_->setLook(look_); })) loseDisplay();
}

void Window::toggleLook() {
    look_ = look_.monitor ? Look{} : monitorLook_;
    picture_->setLook(look_);  // within the event's display call
}

WindowCapture Window::capture() { return picture_->capture(); }

std::uint32_t Window::id() const { return Sdl().GetWindowID(window_); }

bool Window::fullscreen() const { return (Sdl().GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0; }

void Window::size(int& width, int& height) const { Sdl().GetWindowSize(window_, &width, &height); }

}  // namespace host

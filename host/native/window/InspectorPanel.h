#pragma once
// The inspector's panel beside the picture, drawn with Dear ImGui. It lives
// in a module of its own, plomf-inspector.so in the program's module folder
// (host/native/files/ProgramFiles.h), loaded when the inspector is first
// opened: a run that never opens it never loads ImGui.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "host/common/HeardVoices.h"
#include "host/common/InspectorModel.h"
#include "host/common/WindowScale.h"
#include "host/native/window/WindowPicture.h"

namespace host {

class InspectorPanel {
public:
    // The panel's width in window pixels, whatever the window's scale.
    static constexpr int kWidth = 480;

    // Where the mouse points within the panel, from its top left; none when it is elsewhere.
    struct Pointer {
        int x = 0;
        int y = 0;
    };

    // What voiceAt finds over the voices' heading line.
    static constexpr int kVoicesHeading = -1;

    virtual ~InspectorPanel() = default;
    // Draws the panel, kWidth wide and `height` high, for the frame shown;
    // `frame` is null while its state is not known (the frames the machine
    // had scanned out before the inspector opened). `picture` is where the
    // picture lies in the window, for the beam strip along its lines; a
    // swatch or a voice under `pointer` shows its values beside it; the
    // voices show whether the listener hears them. The pixels stay valid
    // until the next call.
    virtual const WindowCapture& draw(const InspectorView* frame, int height, const PictureRect& picture,
                                      std::optional<Pointer> pointer, const HeardVoices& heard) = 0;
    // The number of the voice whose row lies at `at` in the panel drawn
    // last, or kVoicesHeading; none elsewhere.
    virtual std::optional<int> voiceAt(Pointer at) const = 0;
};

// The name of the module's function that makes a panel; it has the type InspectorPanelOpener.
inline constexpr const char* kOpenInspectorPanelSymbol = "intro_open_inspector_panel";
using InspectorPanelOpener = InspectorPanel* (*)(std::string& error);

// Where the module lies: in the program's module folder.
std::filesystem::path InspectorModulePath();

// Loads the module (once) and makes a panel; null with `error` set (one line)
// when the module cannot be loaded or the panel cannot be made.
std::unique_ptr<InspectorPanel> OpenInspectorPanel(std::string& error);

}  // namespace host

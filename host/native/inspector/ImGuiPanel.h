#pragma once
// The inspector's panel drawn by Dear ImGui with SDL's software renderer
// into a surface of its own, whose pixels the window puts beside the picture.
// It takes only where the mouse points, to show the values under it, and
// tells where each voice's row lies, for the window's clicks.

#include <SDL.h>

#include <memory>
#include <string>

#include "host/native/inspector/Panels.h"
#include "host/native/window/InspectorPanel.h"

struct ImGuiContext;

namespace host {

class ImGuiPanel final : public InspectorPanel {
public:
    // Null and why when ImGui or SDL's software renderer cannot be set up.
    static std::unique_ptr<ImGuiPanel> Create(std::string& error);
    ~ImGuiPanel() override;
    ImGuiPanel(const ImGuiPanel&) = delete;
    ImGuiPanel& operator=(const ImGuiPanel&) = delete;

    const WindowCapture& draw(const InspectorView* frame, int height, const PictureRect& picture,
                              std::optional<Pointer> pointer, const HeardVoices& heard) override;
    std::optional<int> voiceAt(Pointer at) const override;

private:
    explicit ImGuiPanel(ImGuiContext* context) : context_(context) {}
    // A surface and renderer `height` high; false when SDL cannot make them.
    bool fitTo(int height);
    void release();

    ImGuiContext* context_;
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    WindowCapture drawn_;
    VoiceRows rows_;  // of the panel drawn last
};

}  // namespace host

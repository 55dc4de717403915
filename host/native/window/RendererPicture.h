#pragma once
// The picture through SDL's renderer: copied into a streaming texture, which
// the renderer scales onto the cleared window for every frame shown; the
// panel likewise, unscaled.

#include "host/native/window/WindowPicture.h"

namespace host {

class RendererPicture final : public WindowPicture {
public:
    // Null and SDL's reason when no renderer or texture can be made.
    static std::unique_ptr<RendererPicture> For(SDL_Window* window, std::string& whyNot);
    ~RendererPicture() override;
    RendererPicture(const RendererPicture&) = delete;
    RendererPicture& operator=(const RendererPicture&) = delete;

    void show(std::span<const std::uint32_t> pixels) override;
    void redraw() override;
    WindowCapture capture() override;
    void showPanel(const WindowCapture& panel) override;

private:
    RendererPicture(SDL_Renderer* renderer, SDL_Texture* texture) : renderer_(renderer), texture_(texture) {}
    void render();

    SDL_Renderer* renderer_;
    SDL_Texture* texture_;
    SDL_Texture* panelTexture_ = nullptr;  // the panel's pixels, while there is one
};

}  // namespace host

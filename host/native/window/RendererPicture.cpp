#include "host/native/window/RendererPicture.h"

#include "host/common/WindowScale.h"
#include "host/native/sdl/SdlLibrary.h"

namespace host {

std::unique_ptr<RendererPicture> RendererPicture::For(SDL_Window* window, std::string& whyNot) {
    SDL_Renderer* renderer = Sdl().CreateRenderer(window, -1, 0);
    SDL_Texture* texture = renderer ? Sdl().CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                                          kPictureWidth, kPictureHeight)
                                    : nullptr;
    if (!texture) {
        whyNot = Sdl().GetError();
        if (renderer) Sdl().DestroyRenderer(renderer);
        return nullptr;
    }
    return std::unique_ptr<RendererPicture>(new RendererPicture(renderer, texture));
}

RendererPicture::~RendererPicture() {
    if (panelTexture_) Sdl().DestroyTexture(panelTexture_);
    Sdl().DestroyTexture(texture_);
    Sdl().DestroyRenderer(renderer_);
}

void RendererPicture::show(std::span<const std::uint32_t> pixels) {
    Sdl().UpdateTexture(texture_, nullptr, pixels.data(), kPictureWidth * sizeof(std::uint32_t));
    redraw();
}

void RendererPicture::redraw() {
    render();
    Sdl().RenderPresent(renderer_);
}

void RendererPicture::showPanel(const WindowCapture& panel) {
    if (panelTexture_ && (panel.width != panel_.width || panel.height != panel_.height)) {
        Sdl().DestroyTexture(panelTexture_);
        panelTexture_ = nullptr;
    }
    panel_ = panel;
    if (panel_.width > 0 && panel_.height > 0) {
        // Without a texture for it the window goes on without the panel.
        if (!panelTexture_)
            panelTexture_ = Sdl().CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                                panel_.width, panel_.height);
        if (panelTexture_)
            Sdl().UpdateTexture(panelTexture_, nullptr, panel_.pixels.data(),
                                panel_.width * static_cast<int>(sizeof(std::uint32_t)));
    }
    redraw();
}

void RendererPicture::render() {
    int width = 0;
    int height = 0;
    Sdl().GetRendererOutputSize(renderer_, &width, &height);
    const PictureRect rect = placeIn(width, height);
    const SDL_Rect target{rect.x, rect.y, rect.width, rect.height};
    Sdl().SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    Sdl().RenderClear(renderer_);
    Sdl().RenderCopy(renderer_, texture_, nullptr, &target);
    if (panelTexture_) {
        const SDL_Rect panel{width - panel_.width, 0, panel_.width, panel_.height};
        Sdl().RenderCopy(renderer_, panelTexture_, nullptr, &panel);
    }
}

WindowCapture RendererPicture::capture() {
    render();
    WindowCapture captured;
    Sdl().GetRendererOutputSize(renderer_, &captured.width, &captured.height);
    captured.pixels.resize(static_cast<std::size_t>(captured.width) * static_cast<std::size_t>(captured.height));
    Sdl().RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGB888, captured.pixels.data(),
                           captured.width * static_cast<int>(sizeof(std::uint32_t)));
    for (std::uint32_t& pixel : captured.pixels) pixel &= 0x00FFFFFF;
    Sdl().RenderPresent(renderer_);
    return captured;
}

}  // namespace host

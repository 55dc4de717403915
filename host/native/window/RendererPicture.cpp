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

void RendererPicture::render() {
    int width = 0;
    int height = 0;
    Sdl().GetRendererOutputSize(renderer_, &width, &height);
    const PictureRect rect = CentredPicture(width, height);
    const SDL_Rect target{rect.x, rect.y, rect.width, rect.height};
    Sdl().SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    Sdl().RenderClear(renderer_);
    Sdl().RenderCopy(renderer_, texture_, nullptr, &target);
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

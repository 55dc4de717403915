#include "host/native/window/WindowPicture.h"

#include <cstdlib>

#include "host/native/window/RendererPicture.h"
#include "host/native/window/SurfacePicture.h"

namespace host {

std::unique_ptr<WindowPicture> WindowPicture::For(SDL_Window* window, std::string& whyNot) {
    // A renderer named in the environment (SDL_RENDER_DRIVER=opengl, say) is
    // the user's choice; otherwise the framebuffer, when it can be drawn into.
    if (!std::getenv("SDL_RENDER_DRIVER"))
        if (std::unique_ptr<SurfacePicture> surface = SurfacePicture::For(window)) return surface;
    return RendererPicture::For(window, whyNot);
}

}  // namespace host

#pragma once
// How the 640x480 picture gets onto the window: scaled by its whole factor,
// centred on black. Two ways: drawn by the program straight into the
// window's framebuffer (SurfacePicture), or through SDL's renderer
// (RendererPicture), for framebuffers of other pixel formats and for a
// renderer asked for by name in the environment.

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace host {

// What the window shows, pixel for pixel, 0x00RRGGBB, rows top to bottom.
struct WindowCapture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};

class WindowPicture {
public:
    virtual ~WindowPicture() = default;
    // Puts a picture (640x480, 0x00RRGGBB) on the window.
    virtual void show(std::span<const std::uint32_t> pixels) = 0;
    // Draws the picture shown again: the window's size or visibility changed.
    virtual void redraw() = 0;
    // Reads back what the window shows now.
    virtual WindowCapture capture() = 0;

    // The way that suits `window`; null and SDL's reason when neither works.
    static std::unique_ptr<WindowPicture> For(SDL_Window* window, std::string& whyNot);
};

}  // namespace host

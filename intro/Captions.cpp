/*
 * Shows a caption by drawing it, then stepping one palette register through 56 grey levels, 200 to
 * 255 and back, around a hold.
 */
#include "graphics/Graph.h"
#include "intro/Intro.h"
#include "platform/Wait.h"

namespace intro {
namespace {

// The colour register that palette entry 15 points at in the default palette.
constexpr std::int16_t kCaptionRegister = 63;

void SetWhiteLevel(std::int16_t level) { graphics::SetRGBPalette(kCaptionRegister, level, level, level); }

}  // namespace

void FadeUpWhite() {
    for (std::int16_t level = 200; level <= 255; ++level) SetWhiteLevel(level);
}

void FadeDownWhite() {
    for (std::int16_t level = 255; level >= 200; --level) SetWhiteLevel(level);
}

// Colour and text style are the caller's to set beforehand.
void ShowCaption(const Caption& caption) {
    graphics::OutTextXY(caption.x, caption.y, caption.text);
    FadeUpWhite();
    platform::WaitMilliseconds(caption.holdMilliseconds);
    FadeDownWhite();
    // Without the clear, the text stays on the screen after the fade.
    if (caption.clearedAfterwards) graphics::ClearDevice();
}

}  // namespace intro

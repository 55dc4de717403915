#include "graphics/Graph.h"
#include "intro/Intro.h"
#include "platform/Random.h"

namespace intro {
namespace {

constexpr std::int16_t kFrames = 100;
constexpr std::int16_t kSegmentsPerFrame = 10;
// Mirrored copies use the screen's width and height, not its last column and
// row, so they land one pixel right of and below an exact mirror image.
constexpr std::int16_t kWidth = 640;
constexpr std::int16_t kHeight = 480;

}  // namespace

void MirrorLinesScene() {
    platform::SeedRandomFromClock();
    graphics::SetLineStyle(graphics::DottedLn, 0, graphics::ThickWidth);
    do {
        for (ColourCounter = 1; ColourCounter <= kSegmentsPerFrame; ++ColourCounter) {
            const std::int16_t x1 = graphics::GetX();
            const std::int16_t y1 = graphics::GetY();
            const auto x2 = static_cast<std::int16_t>(platform::RandomBelow(320));
            const auto y2 = static_cast<std::int16_t>(platform::RandomBelow(240));
            const std::uint16_t colour = platform::RandomBelow(16);
            graphics::SetColor(colour);
            graphics::Line(x1, y1, x2, y2);
            graphics::Line(kWidth - x1, kHeight - y1, kWidth - x2, kHeight - y2);
            graphics::Line(x1, kHeight - y1, x2, kHeight - y2);
            graphics::Line(kWidth - x1, y1, kWidth - x2, y2);
            graphics::MoveTo(x2, y2);
        }
        graphics::ClearDevice();
        ++FrameCounter;
    } while (FrameCounter != kFrames);
}

}  // namespace intro

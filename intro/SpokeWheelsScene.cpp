#include <cmath>
#include <numbers>

#include "graphics/Graph.h"
#include "intro/Intro.h"
#include "platform/RealMath.h"

namespace intro {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr std::int16_t kSpokes = 15;
constexpr std::int16_t kChasePasses = 20;
// Spoke colour I shows through colour register I + 32.
constexpr std::int16_t kFirstSpokeRegister = 33;
constexpr std::int16_t kLastSpokeRegister = kFirstSpokeRegister + kSpokes - 1;

double AngleStep = 0;

// A point of the wheel of radius 120 about (320, 240) at an angle in radians.
std::int16_t WheelX(double angle) { return platform::RoundToInteger(std::cos(angle) * 120 + 320); }
std::int16_t WheelY(double angle) { return platform::RoundToInteger(std::sin(angle) * 120 + 240); }

// Each coordinate of a spoke is computed on its own, exactly as written:
// where pi is added before or after the multiplication by the step matters.
void DrawSpokeA(double i) {
    const double s = AngleStep;
    graphics::Line(WheelX(i * s), WheelY(i * s), WheelX(i * s + kPi), WheelY(i * s + kPi));
}

void DrawSpokeB(double i) {
    const double s = AngleStep;
    graphics::Line(WheelX((i + 0.1) * s), WheelY((i + 0.1) * s), WheelX((i + 0.1 + kPi) * s),
                   WheelY((i + 0.1) * s + kPi));
}

void DrawSpokeC(std::int16_t colour) {
    const double s = AngleStep;
    const double i = colour;
    graphics::Line(WheelX(static_cast<double>(2 * colour) * s), WheelY((i + 0.5) * s), WheelX((i + 0.5 + kPi) * s),
                   WheelY((i + 0.5) * s + kPi));
}

}  // namespace

void SpokeWheelsScene() {
    AngleStep = kPi / 15;
    RemapPaletteForSpokes();
    DrawSingleSpokes();
    ChaseSpokes();
    graphics::ClearDevice();
    DrawTripleSpokes();
    ChaseSpokes();
}

void RemapPaletteForSpokes() {
    for (std::int16_t i = 1; i <= kSpokes; ++i) {
        graphics::SetRGBPalette(i + 32, 0, 0, 0);
        graphics::SetPalette(static_cast<std::uint16_t>(i), i + 32);
    }
}

void DrawSingleSpokes() {
    for (ColourCounter = 1; ColourCounter <= kSpokes; ++ColourCounter) {
        graphics::SetColor(static_cast<std::uint16_t>(ColourCounter));
        DrawSpokeA(ColourCounter);
    }
}

void DrawTripleSpokes() {
    for (ColourCounter = 1; ColourCounter <= kSpokes; ++ColourCounter) {
        graphics::SetColor(static_cast<std::uint16_t>(ColourCounter));
        DrawSpokeA(ColourCounter);
        DrawSpokeB(ColourCounter);
        DrawSpokeC(ColourCounter);
    }
}

// One white register steps from 33 up to 47, twenty times; the previous
// colour's register turns black before the next one is lit.
void ChaseSpokes() {
    FrameCounter = 0;
    do {
        ++FrameCounter;
        graphics::SetRGBPalette(kLastSpokeRegister, 0, 0, 0);
        for (ColourCounter = 1; ColourCounter <= kSpokes; ++ColourCounter) {
            graphics::SetRGBPalette(ColourCounter + 31, 0, 0, 0);
            graphics::SetRGBPalette(ColourCounter + 32, 255, 255, 255);
        }
    } while (FrameCounter != kChasePasses);
}

}  // namespace intro

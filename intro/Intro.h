#pragma once
// The intro's own procedures and the state its scenes share.

#include <cstdint>
#include <string_view>

namespace intro {

// Handed by reference to InitGraph.
extern std::int16_t GraphDriver;
extern std::int16_t GraphMode;
// RunIntro's two counters: frames of the line scene and passes of each chase;
// segments of the line scene and colours and spokes of the wheels.
extern std::int16_t FrameCounter;
extern std::int16_t ColourCounter;

// Runs every scene in order and ends the program; never returns.
[[noreturn]] void RunIntro();

// Register 63 from level 200 of white up to 255, and back down.
void FadeUpWhite();
void FadeDownWhite();

struct Caption {
    std::string_view text;
    std::int16_t x;
    std::int16_t y;
    std::uint16_t holdMilliseconds;
    bool clearedAfterwards;
};

// The common tail of a caption scene: draw, brighten, hold, dim, clear.
void ShowCaption(const Caption& caption);

void MirrorLinesScene();

void SpokeWheelsScene();
void RemapPaletteForSpokes();
void DrawSingleSpokes();
void ChaseSpokes();
void DrawTripleSpokes();

}  // namespace intro

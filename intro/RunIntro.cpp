/*
 * Plays the scenes in a fixed order on one graphics screen, with the music running from before the
 * first caption until the spoke wheels end. Drawing colour, text style and palette carry over from
 * scene to scene, so the setup between the calls belongs to its place. Control ends in EndProgram
 * and does not return to the caller.
 */
#include "graphics/Graph.h"
#include "intro/Intro.h"
#include "intro/Music.h"
#include "intro/Program.h"
#include "platform/ProgramEnd.h"

namespace intro {

std::int16_t GraphDriver = 0;
std::int16_t GraphMode = 0;
std::int16_t FrameCounter = 0;
std::int16_t ColourCounter = 0;

namespace {

using graphics::DefaultFont;
using graphics::HorizDir;

constexpr Caption kAnotherPlomfVix{"another plomf vix...", 70, 230, 1000, true};
constexpr Caption kByTheOneAndOnly{"by the one and only", 70, 230, 1000, true};
constexpr Caption kZorblequimVantrix{"ZORBLEQUIM VANTRIX!", 10, 220, 1000, true};
constexpr Caption kWheresTheSound{"where's the sound?", 80, 220, 1000, true};
constexpr Caption kDontAsk{"don't ask!", 30, 180, 2000, true};
constexpr Caption kThatsAll{"that's all!", 30, 180, 2000, false};

void BlackenCaptionRegister() { graphics::SetRGBPalette(63, 0, 0, 0); }

}  // namespace

void RunIntro() {
    // MirrorLinesScene counts on from this value until it equals 100, without resetting it first.
    FrameCounter = 0;
    GraphDriver = graphics::VGA;
    GraphMode = graphics::VGAHi;
    graphics::InitGraph(GraphDriver, GraphMode, kDriverFolder);
    StartMusic();

    // Black before drawing keeps the first caption unseen until the fade lights it at level 200.
    BlackenCaptionRegister();
    graphics::SetColor(15);
    graphics::SetTextStyle(DefaultFont, HorizDir, 3);
    ShowCaption(kAnotherPlomfVix);
    ShowCaption(kByTheOneAndOnly);

    graphics::SetTextStyle(DefaultFont, HorizDir, 4);
    ShowCaption(kZorblequimVantrix);

    MirrorLinesScene();
    FadeDownWhite();

    // The line scene leaves a random one of 16 colours set.
    graphics::SetColor(15);
    graphics::SetTextStyle(DefaultFont, HorizDir, 3);
    ShowCaption(kWheresTheSound);

    graphics::SetTextStyle(DefaultFont, HorizDir, 7);
    BlackenCaptionRegister();
    ShowCaption(kDontAsk);

    SpokeWheelsScene();
    StopMusic();

    // The wheels are still drawn after their last chase.
    graphics::ClearDevice();
    graphics::SetTextStyle(DefaultFont, HorizDir, 7);
    BlackenCaptionRegister();
    ShowCaption(kThatsAll);

    // The graphics mode stays set: the last picture remains on the screen.
    platform::EndProgram(platform::kExitNormal);
}

}  // namespace intro

#include "intro/Program.h"

#include "graphics/Graph.h"
#include "gus/Gus.h"
#include "intro/Intro.h"

namespace intro {

void ProgramMain() {
    // The program as DOS loads it: its variables and the libraries' as at start.
    GraphDriver = 0;
    GraphMode = 0;
    FrameCounter = 0;
    ColourCounter = 0;
    graphics::ResetGraphicsLibrary();
    gus::GusSetInitialState();
    RunIntro();
}

}  // namespace intro

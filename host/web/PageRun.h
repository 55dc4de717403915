#pragma once
// The page's one run of the intro and everything it keeps between the runs a
// seek or a replay makes: the parameters, the seed, the drive, the scenes
// learnt, the frames on their way to the canvas, what the person asked for.

#include <optional>
#include <string>

#include "host/common/DueFrames.h"
#include "host/common/PageParameters.h"
#include "host/common/SceneTimeline.h"
#include "host/common/SeekTarget.h"
#include "host/common/Volume.h"
#include "host/web/PageControls.h"
#include "host/web/PagePacer.h"
#include "machine/Machine.h"
#include "machine/RamDisk.h"

namespace host::web {

struct PageRun {
    PageParameters parameters;
    machine::TimeOfDay seed;  // the local time at the page's start, unless time-of-day was given
    machine::MachineConfig config;
    machine::RamDisk drive;
    DueFrames frames;
    SceneTimeline scenes;  // learnt by the first run, kept by replays
    PageControls controls;
    Volume volume;
    bool replayed = false;                // a run has been made: start-at counts only for the first
    std::optional<SeekTarget> nextStart;  // where the next run starts (a seek after the end)
    PagePacer* pacer = nullptr;           // the run in progress
    machine::Machine* machine = nullptr;
    bool ended = false;
    machine::MachineTime endTime = 0;
    machine::MachineTime lastShown = 0;  // what the run left showed, until the next one shows a frame
    std::string message;                 // a text handed to the page, kept until the next
};

PageRun& ThePageRun();

// The number of the frame on the canvas, -1 before the first.
inline double ShownFrameNumber(const PageRun& run) {
    const std::optional<std::uint64_t> number = run.frames.shownNumber();
    return number ? static_cast<double>(*number) : -1;
}

// Runs the intro, replaying for each seek, and returns its exit code. Paced
// with sound at `outputRateHz`, or unpaced to run-to and held there.
int RunIntro(double outputRateHz);

// Runs the whole intro unseen and unpaced, so the scenes' moments and its end
// are known before the run shown reaches them; returns its end in machine time.
machine::MachineTime LearnTheRun();

}  // namespace host::web

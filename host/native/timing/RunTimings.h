#pragma once
// What INTRO_TIMING reports of a real-time run, on standard error.

#include <chrono>
#include <optional>

#include "host/native/pacing/RealTimePacer.h"
#include "host/native/sound/AudioDevice.h"

namespace host {

// The wall time from a seek's key to its first frame shown.
class SeekLatency {
public:
    // A seek's (or a step's) key now.
    void asked() { asked_ = std::chrono::steady_clock::now(); }
    // The window has shown a frame of the run when `frameShown`: the time
    // since the seek asked is told, once.
    void shown(bool frameShown);

private:
    std::optional<std::chrono::steady_clock::time_point> asked_;  // until the seek's first frame shows
};
// What the sound device met (`sound` may be null): the sound lost to gaps,
// drops, late asks and a lost device, the least and most sound in hand, and
// the picture's lag.
void LogSoundAndPacing(const AudioDevice* sound, const PacingReport& pacing);

}  // namespace host

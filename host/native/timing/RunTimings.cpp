#include "host/native/timing/RunTimings.h"

#include <cstdio>

#include "host/native/timing/TimingLog.h"

namespace host {
namespace {

double Ms(machine::MachineTime duration) { return static_cast<double>(duration) / machine::kMillisecond; }

}  // namespace

void SeekLatency::shown(bool frameShown) {
    if (!asked_ || !frameShown) return;
    const auto took = std::chrono::steady_clock::now() - *asked_;
    asked_.reset();
    if (!TimingWanted()) return;
    std::fprintf(stderr, "plomf: seek shown after %.1f ms\n", std::chrono::duration<double, std::milli>(took).count());
}

void LogSoundAndPacing(const AudioDevice* sound, const PacingReport& pacing) {
    if (!TimingWanted()) return;
    if (sound) {
        const SoundCounters counters = sound->counters();
        std::fprintf(stderr,
                     "plomf: sound: %llu gaps (%.1f ms of silence), %.1f ms dropped, %llu late asks (%.1f ms held "
                     "back), %llu losses of the device (%.1f ms unheard), %.1f to %.1f ms in hand, the device's "
                     "asks at most %.1f ms apart, %d device stalls\n",
                     static_cast<unsigned long long>(counters.gaps), Ms(counters.silence), Ms(counters.dropped),
                     static_cast<unsigned long long>(counters.lateAsks), Ms(counters.heldBack),
                     static_cast<unsigned long long>(counters.losses), Ms(counters.unheard), Ms(counters.leastLead),
                     Ms(counters.mostLead), Ms(counters.longestAskInterval), pacing.deviceStalls);
    }
    std::fprintf(stderr, "plomf: picture at most %.1f ms behind the sound\n", Ms(pacing.mostPictureLag));
}

}  // namespace host

#pragma once
// The card's output on its way to the page's audio output: resampled to the
// output's rate as it is mixed, and handed to the page in batches.

#include <vector>

#include "host/web/LinearResampler.h"
#include "machine/Sinks.h"

namespace host::web {

class PageAudio final : public machine::AudioSink {
public:
    explicit PageAudio(double outputRateHz) : resampler_(outputRateHz) {}

    void audioMixed(machine::MachineTime firstSampleTime, double sampleRateHz,
                    std::span<const machine::StereoSample> samples) override {
        resampler_.add(firstSampleTime, sampleRateHz, samples, pending_);
    }
    // The sound handed to the page begins at machine time `start`.
    void startAt(machine::MachineTime start) { resampler_.startAt(start); }
    // Hands what has been resampled so far to the page.
    void flush();

private:
    LinearResampler resampler_;
    std::vector<float> pending_;  // interleaved left, right
};

}  // namespace host::web

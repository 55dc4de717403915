#pragma once
// The card's output, at its own changing rate, brought to the page's output
// rate by linear interpolation in machine time: output frame k stands at
// machine time k / outputRate and lies between the two card samples around
// that moment. A soxr-class resampler does not build for the browser; the
// card's output is low-passed sample playback, for which a straight line
// between samples differs little from band-limited resampling.

#include <cstdint>
#include <span>
#include <vector>

#include "machine/MachineTime.h"
#include "machine/Sinks.h"

namespace host::web {

class LinearResampler {
public:
    explicit LinearResampler(double outputRateHz) : outputRateHz_(outputRateHz) {}

    double outputRateHz() const { return outputRateHz_; }
    // The output begins at machine time `start` (silent until the first
    // sample), its frame k still at k / outputRate. Before any sample only.
    void startAt(machine::MachineTime start);
    // Adds card samples; the output frames they complete are appended to
    // `out` as interleaved left, right in -1 to 1.
    void add(machine::MachineTime firstSampleTime, double sampleRateHz, std::span<const machine::StereoSample> samples,
             std::vector<float>& out);

private:
    double outputRateHz_;
    std::uint64_t nextFrame_ = 0;  // the next output frame to make
    bool havePrevious_ = false;
    double previousSeconds_ = 0;
    float previousLeft_ = 0;
    float previousRight_ = 0;
};

}  // namespace host::web

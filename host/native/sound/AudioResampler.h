#pragma once
// Turns the card's output, mixed at a rate that changes with its number of
// active voices, into a steady stream at one output rate (48 kHz for files),
// through a real resampling library. The output is tied to machine time: after
// finishUntil(end) exactly round(end * outputRate) samples have come out since
// machine time 0, with silence where the card produced nothing.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "machine/MachineTime.h"
#include "machine/Sinks.h"

namespace host {

class AudioResampler {
public:
    explicit AudioResampler(double outputRateHz);
    ~AudioResampler();
    AudioResampler(const AudioResampler&) = delete;
    AudioResampler& operator=(const AudioResampler&) = delete;

    double outputRate() const;

    // Feeds samples the card mixed at `inputRateHz` from `firstSampleTime` on
    // and appends what is ready at the output rate to `out`.
    void push(machine::MachineTime firstSampleTime, double inputRateHz, std::span<const machine::StereoSample> samples,
              std::vector<machine::StereoSample>& out);
    // Drains the resampler and pads with silence, so the output reaches
    // machine time `end`.
    void finishUntil(machine::MachineTime end, std::vector<machine::StereoSample>& out);

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace host

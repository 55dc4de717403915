/*
 * Walks card samples and output frames along one time line, each sample completing the frames up
 * to its moment. The last sample and next frame number outlive a call, so interpolation crosses
 * block borders.
 */
#include "host/web/LinearResampler.h"

#include <cmath>

namespace host::web {

void LinearResampler::startAt(machine::MachineTime start) {
    // Rounds up, so no frame precedes start: 0.3 s at 4 Hz gives 1.2, hence frame 2 at 0.5 s.
    nextFrame_ = static_cast<std::uint64_t>(std::ceil(static_cast<double>(start) / machine::kSecond * outputRateHz_));
}

void LinearResampler::add(machine::MachineTime firstSampleTime, double sampleRateHz,
                          std::span<const machine::StereoSample> samples, std::vector<float>& out) {
    const double firstSeconds = static_cast<double>(firstSampleTime) / machine::kSecond;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const double seconds = firstSeconds + static_cast<double>(i) / sampleRateHz;
        const float left = samples[i].left / 32768.0f;
        const float right = samples[i].right / 32768.0f;
        // Before its first sample the card was silent.
        if (!havePrevious_) {
            havePrevious_ = true;
            previousSeconds_ = seconds;
            for (; static_cast<double>(nextFrame_) / outputRateHz_ < seconds; ++nextFrame_)
                out.insert(out.end(), {0.0f, 0.0f});
        }
        const double span = seconds - previousSeconds_;
        // At 4 Hz, card samples at 0.2 and 0.6 s enclose frames 1 and 2, with weights 0.125 and
        // 0.75.
        for (double at = static_cast<double>(nextFrame_) / outputRateHz_; at <= seconds;
             at = static_cast<double>(++nextFrame_) / outputRateHz_) {
            // The first sample has no span and is taken whole.
            const float weight = span > 0 ? static_cast<float>((at - previousSeconds_) / span) : 1.0f;
            out.push_back(previousLeft_ + (left - previousLeft_) * weight);
            out.push_back(previousRight_ + (right - previousRight_) * weight);
        }
        previousSeconds_ = seconds;
        previousLeft_ = left;
        previousRight_ = right;
    }
}

}  // namespace host::web

/*
 * Keeps the waiting sound in a circular buffer described by front_ and size_, where pull runs up a
 * debt of silence in late_ and push pays it off by skipping new sound. mostSamples must be above
 * zero, since positions are taken modulo the buffer's size.
 */
#include "host/native/sound/AudioDeviceQueue.h"

#include <algorithm>

namespace host {

AudioDeviceQueue::AudioDeviceQueue(std::size_t targetSamples, std::size_t mostSamples)
    : target_(targetSamples), ring_(mostSamples) {}

void AudioDeviceQueue::push(std::span<const machine::StereoSample> samples) {
    started_ = true;
    const std::size_t stale = static_cast<std::size_t>(std::min<std::uint64_t>(late_, samples.size()));
    late_ -= stale;
    dropped_ += stale;
    samples = samples.subspan(stale);
    if (size_ + samples.size() > ring_.size()) {
        // With target 4, room for 10, 8 queued and 5 arriving, the excess is 9: all 8 queued go,
        // then the first arriving one, leaving 4. dropOldest counts its own share in dropped_.
        const std::size_t excess = size_ + samples.size() - target_;
        const std::size_t fromQueue = std::min(excess, size_);
        dropOldest(fromQueue);
        dropped_ += excess - fromQueue;
        samples = samples.subspan(excess - fromQueue);
    }
    for (const machine::StereoSample& sample : samples) ring_[(front_ + size_++) % ring_.size()] = sample;
}

void AudioDeviceQueue::pull(std::span<machine::StereoSample> out) {
    const std::size_t available = std::min(size_, out.size());
    for (std::size_t i = 0; i < available; ++i) out[i] = ring_[(front_ + i) % ring_.size()];
    std::fill(out.begin() + static_cast<std::ptrdiff_t>(available), out.end(), machine::StereoSample{});
    front_ = (front_ + available) % ring_.size();
    size_ -= available;
    if (started_) late_ += out.size() - available;
}

void AudioDeviceQueue::dropOldest(std::size_t count) {
    front_ = (front_ + count) % ring_.size();
    size_ -= count;
    dropped_ += count;
}

}  // namespace host

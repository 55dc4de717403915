#include "host/native/sound/SoundRing.h"

#include <algorithm>
#include <bit>

namespace host {

SoundRing::SoundRing(std::size_t capacity)
    : samples_(std::bit_ceil(std::max<std::size_t>(capacity, 2))), mask_(samples_.size() - 1) {}

std::size_t SoundRing::push(std::span<const machine::StereoSample> samples) {
    const std::uint64_t at = written_.load(std::memory_order_relaxed);
    const std::uint64_t free = samples_.size() - (at - read_.load(std::memory_order_acquire));
    const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(free, samples.size()));
    for (std::size_t i = 0; i < count; ++i) samples_[(at + i) & mask_] = samples[i];
    written_.store(at + count, std::memory_order_release);
    return count;
}

std::size_t SoundRing::pull(std::span<machine::StereoSample> out) {
    const std::uint64_t at = read_.load(std::memory_order_relaxed);
    const std::uint64_t end = written_.load(std::memory_order_acquire);
    const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(end - at, out.size()));
    for (std::size_t i = 0; i < count; ++i) out[i] = samples_[(at + i) & mask_];
    read_.store(at + count, std::memory_order_release);
    return count;
}

}  // namespace host

#pragma once
// The sound waiting for the device, kept in step with the wall clock. When
// the device finds the queue empty it plays silence, and the sound that
// arrives afterwards is late by as much: the queue skips that much of it, so
// the delay between picture and sound never grows ("dropping ahead"). A queue
// longer than its bound (the device plays slower than the machine's clock
// says) is cut back to its target, oldest sound first. Not synchronised: the
// device guards it with its lock.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "machine/Sinks.h"

namespace host {

class AudioDeviceQueue {
public:
    // Holds at most `mostSamples`; when longer, it is cut back to `targetSamples`.
    AudioDeviceQueue(std::size_t targetSamples, std::size_t mostSamples);

    // Appends sound, first skipping what the device's silences made stale.
    void push(std::span<const machine::StereoSample> samples);
    // Fills `out` from the front, silence for what is missing.
    void pull(std::span<machine::StereoSample> out);
    // Forgets the silences played so far: the sound to come is not late.
    void forgetLateness() { late_ = 0; }

    std::size_t size() const { return size_; }
    std::uint64_t dropped() const { return dropped_; }

private:
    void dropOldest(std::size_t count);

    std::size_t target_;
    std::vector<machine::StereoSample> ring_;
    std::size_t front_ = 0;
    std::size_t size_ = 0;
    bool started_ = false;    // silence before the first sound makes nothing late
    std::uint64_t late_ = 0;  // samples of silence the device played for want of sound
    std::uint64_t dropped_ = 0;
};

}  // namespace host

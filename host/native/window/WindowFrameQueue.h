#pragma once
// The frames the machine has scanned out but whose moment to be shown has not
// come yet. The machine runs a lead of sound ahead of what is heard (about
// 90 ms with the resampler's and the device's buffers), so a few frames wait here; a frame the same as the one before changes nothing on the
// screen and is not kept.

#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "machine/MachineTime.h"
#include "machine/Sinks.h"

namespace host {

class WindowFrameQueue {
public:
    // More frames than this never wait: the oldest gives way, as its moment
    // to be shown has surely passed by then.
    static constexpr std::size_t kCapacity = 12;

    // Copies the frame's picture unless it repeats the one before.
    void push(const machine::ScannedFrame& frame);
    // Drops every frame whose first line lies at or before `shownUpTo` and
    // gives the newest of them, or null when none is due. The picture stays
    // valid until the next push or takeDue.
    const std::vector<std::uint32_t>* takeDue(machine::MachineTime shownUpTo);
    std::size_t waiting() const { return frames_.size(); }
    // The moment of the frame takeDue handed out last, if any.
    std::optional<machine::MachineTime> takenStart() const {
        if (taken_.pixels.empty()) return std::nullopt;
        return taken_.start;
    }
    // The picture takeDue handed out last (empty before the first).
    const std::vector<std::uint32_t>& taken() const { return taken_.pixels; }
    // Forgets every frame, the one handed out too: a replay begins.
    void clear();

private:
    struct Frame {
        machine::MachineTime start = 0;
        std::vector<std::uint32_t> pixels;
    };
    std::deque<Frame> frames_;
    Frame taken_;                               // the picture takeDue handed out
    std::vector<std::vector<std::uint32_t>> spare_;  // buffers for reuse
};

}  // namespace host

#pragma once
// The frames the machine has scanned out whose moment to be shown has not
// come yet. A real-time run keeps the machine a little ahead of what is seen
// and heard (the window by about 70 ms, the page by about 50), so a few
// frames wait here until the host's clock reaches them. A frame that repeats
// the picture before it is kept by number and moment only; its picture is
// not copied again, and showing it changes nothing on the screen.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "machine/MachineTime.h"
#include "machine/Sinks.h"

namespace host {

class DueFrames final : public machine::FrameSink {
public:
    // More frames than this never wait: the oldest gives way, as its moment
    // to be shown has surely passed by then.
    static constexpr std::size_t kCapacity = 8;

    struct Due {
        std::uint64_t number = 0;
        machine::MachineTime start = 0;
        // The frame's picture, 640x480 in the display's pixel order; null when
        // it is the picture shown already. Valid until the next frame comes in.
        const std::vector<std::uint32_t>* picture = nullptr;
    };

    DueFrames();

    void frameScannedOut(const machine::ScannedFrame& frame) override;
    // Gives the newest frame whose first line lies at or before `moment`,
    // passing over the older ones; none when no frame is due.
    std::optional<Due> takeDue(machine::MachineTime moment);
    // A replay begins: the frames waiting are forgotten, and no frame of the
    // new run is shown yet; the picture shown stays on the screen until the next.
    void restart();

    std::size_t waiting() const { return count_; }
    // The moment of the frame takeDue gave last since the restart.
    std::optional<machine::MachineTime> shownStart() const { return shownStart_; }
    // The number of the frame takeDue gave last, and its picture (none before any).
    std::optional<std::uint64_t> shownNumber() const { return shownNumber_; }
    const std::vector<std::uint32_t>* shownPicture() const;

private:
    struct Waiting {
        std::uint64_t number = 0;
        machine::MachineTime start = 0;
        std::size_t picture = 0;  // which of pictures_
        std::uint64_t copy = 0;   // which copy made that picture
    };

    // A picture for each frame waiting, and one for the frame shown.
    std::array<std::vector<std::uint32_t>, kCapacity + 1> pictures_;
    std::array<Waiting, kCapacity> waiting_{};
    std::size_t count_ = 0;  // frames waiting, oldest at first_
    std::size_t first_ = 0;
    // A picture that no waiting frame and not the frame shown holds.
    std::size_t freePicture() const;
    bool havePicture_ = false;  // the last frame's picture is in pictures_[lastPicture_]
    std::size_t lastPicture_ = 0;
    std::uint64_t copies_ = 0;
    std::uint64_t shownCopy_ = 0;  // none yet: copies count from 1
    std::size_t shownPicture_ = 0;
    std::optional<machine::MachineTime> shownStart_;
    std::optional<std::uint64_t> shownNumber_;
};

}  // namespace host

#pragma once
// The frames on their way to the page's canvas. The machine runs a little
// ahead of what is heard, so the last few frames wait here until the page's
// clock reaches them; a frame that repeats the one before is not copied
// again. The display writes its frames in the canvas's RGBA byte order
// (machine::PixelOrder::RgbaBytes), so they go to the canvas as they are.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "machine/MachineTime.h"
#include "machine/Sinks.h"

namespace host::web {

class PageFrames final : public machine::FrameSink {
public:
    PageFrames();

    void frameScannedOut(const machine::ScannedFrame& frame) override;
    // A new run (a seek's replay): the frames of the run left are not shown.
    void restart();

    // The newest frame that started at or before `moment` and has not been
    // shown yet, as 640x480 RGBA bytes; nullptr when there is none, or when
    // it repeats the picture shown last.
    const std::uint8_t* takeDue(machine::MachineTime moment);
    // The number of the frame takeDue last gave, or -1.
    double shownNumber() const { return shown_; }
    // The start of the frame takeDue last gave since the restart, if any.
    std::optional<machine::MachineTime> shownStart() const { return shownStart_; }

private:
    static constexpr std::size_t kWaiting = 8;
    struct Waiting {
        std::uint64_t number = 0;
        machine::MachineTime start = 0;
        std::size_t picture = 0;  // which of pictures_
        std::uint64_t copy = 0;   // which copy made that picture
    };

    // Pixels as the canvas's R, G, B, A bytes, read as little-endian words.
    std::array<std::vector<std::uint32_t>, kWaiting> pictures_;
    std::array<Waiting, kWaiting> waiting_{};
    std::size_t count_ = 0;  // frames waiting, oldest at first_
    std::size_t first_ = 0;
    std::size_t nextPicture_ = 0;  // the picture the next new frame is converted into
    bool havePicture_ = false;     // the last frame's picture is in pictures_[lastPicture_]
    std::size_t lastPicture_ = 0;
    std::uint64_t copies_ = 0;
    std::uint64_t shownCopy_ = 0;  // none yet: copies count from 1
    double shown_ = -1;
    std::optional<machine::MachineTime> shownStart_;
};

}  // namespace host::web

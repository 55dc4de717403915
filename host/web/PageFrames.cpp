#include "host/web/PageFrames.h"

#include "host/common/WindowScale.h"

namespace host::web {
namespace {

constexpr std::size_t kPixels = static_cast<std::size_t>(kPictureWidth) * kPictureHeight;

}  // namespace

PageFrames::PageFrames() {
    for (std::vector<std::uint8_t>& picture : pictures_) picture.resize(4 * kPixels);
}

void PageFrames::frameScannedOut(const machine::ScannedFrame& frame) {
    // The oldest waiting frame gives way when the machine is far ahead.
    if (count_ == kWaiting) {
        first_ = (first_ + 1) % kWaiting;
        --count_;
    }
    if (!frame.sameAsPrevious || !havePicture_) {
        // A picture still waiting to be shown is never overwritten: at most
        // kWaiting frames wait, and there are as many pictures.
        lastPicture_ = nextPicture_;
        nextPicture_ = (nextPicture_ + 1) % kWaiting;
        havePicture_ = true;
        std::uint8_t* out = pictures_[lastPicture_].data();
        for (std::uint32_t rgb : frame.pixels) {
            out[0] = static_cast<std::uint8_t>(rgb >> 16);
            out[1] = static_cast<std::uint8_t>(rgb >> 8);
            out[2] = static_cast<std::uint8_t>(rgb);
            out[3] = 0xFF;
            out += 4;
        }
    }
    waiting_[(first_ + count_) % kWaiting] = {frame.number, frame.start, lastPicture_};
    ++count_;
}

const std::uint8_t* PageFrames::takeDue(machine::MachineTime moment) {
    const Waiting* due = nullptr;
    while (count_ && waiting_[first_].start <= moment) {
        due = &waiting_[first_];
        first_ = (first_ + 1) % kWaiting;
        --count_;
    }
    if (!due) return nullptr;
    shown_ = static_cast<double>(due->number);
    return pictures_[due->picture].data();
}

}  // namespace host::web

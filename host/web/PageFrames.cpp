#include "host/web/PageFrames.h"

#include <algorithm>

#include "host/common/WindowScale.h"

namespace host::web {
namespace {

constexpr std::size_t kPixels = static_cast<std::size_t>(kPictureWidth) * kPictureHeight;

}  // namespace

PageFrames::PageFrames() {
    for (std::vector<std::uint32_t>& picture : pictures_) picture.resize(kPixels);
}

void PageFrames::frameScannedOut(const machine::ScannedFrame& frame) {
    const bool repeated = frame.sameAsPrevious && havePicture_;
    // The oldest waiting frame gives way when the machine is far ahead.
    if (count_ == kWaiting) {
        first_ = (first_ + 1) % kWaiting;
        --count_;
    }
    if (!repeated) {
        // A picture still waiting to be shown is never overwritten: at most
        // kWaiting frames wait, and there are as many pictures.
        lastPicture_ = nextPicture_;
        nextPicture_ = (nextPicture_ + 1) % kWaiting;
        havePicture_ = true;
        ++copies_;
        std::copy_n(frame.pixels.begin(), kPixels, pictures_[lastPicture_].begin());
    }
    waiting_[(first_ + count_) % kWaiting] = {frame.number, frame.start, lastPicture_, copies_};
    ++count_;
}

void PageFrames::restart() {
    count_ = 0;
    havePicture_ = false;
    shownStart_.reset();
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
    shownStart_ = due->start;
    if (due->copy == shownCopy_) return nullptr;
    shownCopy_ = due->copy;
    return reinterpret_cast<const std::uint8_t*>(pictures_[due->picture].data());
}

}  // namespace host::web

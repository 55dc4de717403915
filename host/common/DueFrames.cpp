/*
 * Keeps scanned-out frames in a ring in the order they came and hands out the newest one due,
 * dropping those before it. Pixels lie in separate pictures that repeated frames share, and a copy
 * number tells whether a due frame's picture is shown already.
 */
#include "host/common/DueFrames.h"

#include <algorithm>

#include "host/common/WindowScale.h"

namespace host {
namespace {

constexpr std::size_t kPixels = static_cast<std::size_t>(kPictureWidth) * kPictureHeight;

}  // namespace

DueFrames::DueFrames() {
    for (std::vector<std::uint32_t>& picture : pictures_) picture.resize(kPixels);
}

void DueFrames::frameScannedOut(const machine::ScannedFrame& frame) {
    const bool repeated = frame.sameAsPrevious && havePicture_;
    // Done before freePicture: at most 7 frames wait then, and with the one shown they hold at
    // most 8 of the 9 pictures.
    if (count_ == kCapacity) {
        first_ = (first_ + 1) % kCapacity;
        --count_;
    }
    if (!repeated) {
        lastPicture_ = freePicture();
        havePicture_ = true;
        ++copies_;
        std::copy_n(frame.pixels.begin(), kPixels, pictures_[lastPicture_].begin());
    }
    waiting_[(first_ + count_) % kCapacity] = {frame.number, frame.start, lastPicture_, copies_};
    ++count_;
}

std::size_t DueFrames::freePicture() const {
    for (std::size_t picture = 0;; ++picture) {
        const bool shown = shownCopy_ != 0 && picture == shownPicture_;
        bool waiting = false;
        for (std::size_t i = 0; i < count_; ++i) waiting |= waiting_[(first_ + i) % kCapacity].picture == picture;
        // There are more pictures than frames waiting and shown, so one is free.
        if (!shown && !waiting) return picture;
    }
}

void DueFrames::restart() {
    count_ = 0;
    // The next frame is copied even if marked as a repeat. shownCopy_ stays, so freePicture still
    // spares the picture on the screen.
    havePicture_ = false;
    shownStart_.reset();
}

std::optional<DueFrames::Due> DueFrames::takeDue(machine::MachineTime moment) {
    const Waiting* due = nullptr;
    // With starts 10, 20 and 30, moment 25 gives the frame at 20 and leaves 30 waiting.
    while (count_ && waiting_[first_].start <= moment) {
        due = &waiting_[first_];
        first_ = (first_ + 1) % kCapacity;
        --count_;
    }
    if (!due) return std::nullopt;
    shownStart_ = due->start;
    shownNumber_ = due->number;
    Due given{due->number, due->start, nullptr};
    // Copy numbers are compared, not picture indexes, because an index is reused for later
    // pictures.
    if (due->copy == shownCopy_) return given;
    shownCopy_ = due->copy;
    shownPicture_ = due->picture;
    given.picture = &pictures_[due->picture];
    return given;
}

const std::vector<std::uint32_t>* DueFrames::shownPicture() const {
    return shownCopy_ == 0 ? nullptr : &pictures_[shownPicture_];
}

}  // namespace host

/*
 * Empties the batch after each handover, counting two floats as one frame.
 */
#include "host/web/PageAudio.h"

#include "host/web/PageCalls.h"

namespace host::web {

void PageAudio::flush() {
    if (pending_.empty()) return;
    HandAudioToPage(pending_.data(), pending_.size() / 2);
    pending_.clear();
}

}  // namespace host::web

#pragma once
// ALSA's library writes its own lines to standard error when it finds no
// sound card (eight of them, before SDL reports the failure); the host says
// in one line of its own that it plays without sound, so those are dropped.

namespace host {

// Loads ALSA's library, where there is one, and silences its messages; SDL
// then uses the same, already loaded library.
void SilenceAlsaMessages();

}  // namespace host

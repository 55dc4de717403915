#pragma once
// What the web host asks of the page's script (page/page.js): its clock, and
// where the sound, the text and the state go.

#include <cstddef>
#include <string_view>

#include "machine/Sinks.h"

namespace host::web {

// The page's clock in seconds: the audio output's clock once sound plays,
// the browser's monotonic clock before; it never jumps.
double PageClockSeconds();
// The browser's monotonic clock in seconds, for how long computing took.
double BrowserSeconds();
// Interleaved stereo samples, -1 to 1, at the output's rate.
void HandAudioToPage(const float* interleaved, std::size_t frames);
void WriteToPageConsole(std::string_view text);
// The program's DOS screen text, to the page's console.
class PageConsole final : public machine::ConsoleSink {
public:
    void written(std::string_view text) override { WriteToPageConsole(text); }
};
// The run holds at its run-to moment.
void TellPageHeld();
// Hands control back to the browser for about `milliseconds` (0: just once round its event loop).
void YieldToPage(double milliseconds);

}  // namespace host::web

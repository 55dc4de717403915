/*
 * Passes calls from C++ to the page's introPage object and to Emscripten's own clock and sleep.
 */
#include "host/web/PageCalls.h"

#include <emscripten.h>

namespace host::web {
namespace {

EM_JS(double, page_clock_seconds, (), { return Module.introPage.clockSeconds(); });
// The shift turns a byte address into a float index; the subarray is a view, so later writes to
// the buffer show through it.
EM_JS(void, page_audio, (const float* interleaved, int frames),
      { Module.introPage.audio(HEAPF32.subarray(interleaved >> 2, (interleaved >> 2) + 2 * frames)); });
EM_JS(void, page_console, (const char* text, int length), { Module.introPage.console(UTF8ToString(text, length)); });
EM_JS(void, page_held, (), { Module.introPage.held(); });

}  // namespace

double PageClockSeconds() { return page_clock_seconds(); }
double BrowserSeconds() { return emscripten_get_now() / 1000.0; }
void HandAudioToPage(const float* interleaved, std::size_t frames) {
    page_audio(interleaved, static_cast<int>(frames));
}
void WriteToPageConsole(std::string_view text) { page_console(text.data(), static_cast<int>(text.size())); }
void TellPageHeld() { page_held(); }
// The fraction is cut off: 0.9 ms becomes a sleep of 0.
void YieldToPage(double milliseconds) { emscripten_sleep(static_cast<unsigned>(milliseconds)); }

}  // namespace host::web

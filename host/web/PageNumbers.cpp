// The shortest form of a double that reads back to it, for the frame state's
// JSON line: the browser's C++ library has no floating-point std::to_chars,
// and its own formatting would add some 12 kB (gzipped) to the program; the page's
// script has the shortest form at hand (a number's toString).

#include <emscripten.h>

#include "host/common/FrameStateJson.h"

namespace {

EM_JS(int, page_shortest_double, (double value, char* out, int room), { return stringToUTF8(String(value), out, room); });

}  // namespace

namespace host {

void AppendShortestDouble(std::string& text, double value) {
    char digits[32];
    const int length = page_shortest_double(value, digits, static_cast<int>(sizeof digits));
    text.append(digits, static_cast<std::size_t>(length));
}

}  // namespace host

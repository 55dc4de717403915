#include "host/common/JsonWriter.h"

#include <algorithm>
#include <cstdint>
#include <version>

namespace host {

char* AppendDouble(char* first, char* last, double value) {
    // A multiple of 1/512 from 0 up to 2^21 (a card address in samples, with
    // its 9 fraction bits; most pitches) has an exact decimal form of at most
    // nine places. Any shorter one lies at least 1e-9 away, beyond half its
    // ulp (2^-33 at most), so the exact form is the shortest that reads back,
    // and is written without the general search.
    const double scaled = value * 512;
    if (!std::signbit(value) && value < 2097152 && last - first >= 18 &&
        scaled == static_cast<double>(static_cast<std::uint32_t>(scaled))) {
        const auto whole = static_cast<std::uint32_t>(scaled);
        char* end = std::to_chars(first, last, whole >> 9).ptr;
        *end++ = '.';
        std::uint32_t places = (whole & 511) * 1953125u;  // 1/512 is 0.001953125
        int count = 9;
        for (; count > 1 && places % 10 == 0; --count) places /= 10;
        for (int p = count - 1; p >= 0; --p, places /= 10) end[p] = static_cast<char>('0' + places % 10);
        return end + count;
    }
#if defined(__cpp_lib_to_chars)
    char* end = std::to_chars(first, last, value, std::chars_format::fixed).ptr;
#else
    // This standard library (the web build's) has no std::to_chars for
    // doubles: the host has the shortest form (fixed for the values here).
    char* end = ShortestDouble(first, last, value);
#endif
    if (std::find_if(first, end, [](char c) { return c == '.' || c == 'e'; }) == end && end + 2 <= last) {
        *end++ = '.';
        *end++ = '0';
    }
    return end;
}

JsonWriter& JsonWriter::rawBeyondRoom(std::string_view text) {
    flush();
    if (room() < text.size()) {
        out_ += text;
        return *this;
    }
    std::memcpy(at_, text.data(), text.size());
    at_ += text.size();
    return *this;
}

}  // namespace host

#pragma once
// JSON text formatted into a buffer on the stack and appended to a string a
// buffer at a time: a line is hundreds of pieces of a few bytes, and
// appending each to the string cost more than formatting it. Numbers by
// std::to_chars; doubles always with a fraction, in the shortest fixed form
// that reads back to them (where the standard library lacks std::to_chars
// for doubles, the web build's, by the host's ShortestDouble).

#include <charconv>
#include <cmath>
#include <cstring>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "host/common/FrameStateJson.h"

namespace host {

// The shortest fixed text that reads back to `value`, always with a fraction.
char* AppendDouble(char* first, char* last, double value);

class JsonWriter {
public:
    explicit JsonWriter(std::string& out) : out_(out) {}
    JsonWriter(const JsonWriter&) = delete;
    JsonWriter& operator=(const JsonWriter&) = delete;
    ~JsonWriter() { flush(); }

    // Text as it stands, such as a key with its punctuation: `,"name":`.
    JsonWriter& raw(std::string_view text) {
        if (text.empty()) return *this;  // an empty view may hold no pointer, which memcpy must not get
        if (room() < text.size()) return rawBeyondRoom(text);
        std::memcpy(at_, text.data(), text.size());
        at_ += text.size();
        return *this;
    }
    template <typename Number>
    JsonWriter& number(Number value) {
        if (room() < kLongestNumber) flush();
        if constexpr (std::is_floating_point_v<Number>)
            at_ = AppendDouble(at_, std::end(buffer_), value);
        else
            at_ = std::to_chars(at_, std::end(buffer_), value).ptr;
        return *this;
    }
    JsonWriter& boolean(bool value) { return raw(value ? std::string_view("true") : std::string_view("false")); }
    // A level in dB to 0.01 dB, with its two places: levels are read, not computed with; null for none.
    JsonWriter& decibels(std::optional<double> db) {
        if (!db) return raw("null");
        const long long hundredths = std::llround(*db * 100);
        const long long magnitude = hundredths < 0 ? -hundredths : hundredths;
        const char fraction[] = {'.', static_cast<char>('0' + magnitude % 100 / 10),
                                 static_cast<char>('0' + magnitude % 10)};
        return raw(hundredths < 0 ? std::string_view("-") : std::string_view())
            .number(magnitude / 100)
            .raw({fraction, sizeof fraction});
    }
    JsonWriter& text(std::string_view value) {
        raw("\"");
        // Runs of bytes that need no escape go through whole.
        std::size_t plain = 0;
        for (std::size_t i = 0; i < value.size(); ++i) {
            const char c = value[i];
            const auto byte = static_cast<unsigned char>(c);
            if (byte >= 0x20 && byte < 0x7F && c != '"' && c != '\\') continue;
            raw(value.substr(plain, i - plain));
            plain = i + 1;
            if (c == '"' || c == '\\') {
                const char escaped[] = {'\\', c};
                raw({escaped, sizeof escaped});
                continue;
            }
            static constexpr char kHex[] = "0123456789abcdef";
            const char escaped[] = {'\\', 'u', '0', '0', kHex[byte >> 4], kHex[byte & 0xF]};
            raw({escaped, sizeof escaped});
        }
        raw(value.substr(plain));
        return raw("\"");
    }
    JsonWriter& textOrNull(std::optional<std::string_view> value) { return value ? text(*value) : raw("null"); }
    // Hands what is formatted so far to the line.
    void flush() {
        out_.append(buffer_, at_);
        at_ = buffer_;
    }

private:
    static constexpr std::size_t kLongestNumber = 48;  // a double's shortest fixed form here, ".0" included
    std::size_t room() const { return static_cast<std::size_t>(std::end(buffer_) - at_); }
    // Kept apart, so the usual case is small enough to be inlined everywhere.
    JsonWriter& rawBeyondRoom(std::string_view text);

    std::string& out_;
    char buffer_[2048];
    char* at_ = buffer_;
};

}  // namespace host

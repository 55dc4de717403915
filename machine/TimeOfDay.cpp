#include "machine/TimeOfDay.h"

#include <charconv>

namespace machine {
namespace {

constexpr std::uint64_t kHundredthsPerDay = 24ull * 60 * 60 * 100;
// The PC timer ticks 1193182 / 65536 times a second.
constexpr std::uint64_t kTimerHz_x65536 = 1193182;

bool ReadTwoDigits(std::string_view text, std::size_t at, unsigned limit, std::uint8_t& out) {
    if (text.size() < at + 2) return false;
    unsigned value = 0;
    const auto* first = text.data() + at;
    auto [end, ec] = std::from_chars(first, first + 2, value);
    if (ec != std::errc{} || end != first + 2 || value >= limit) return false;
    out = static_cast<std::uint8_t>(value);
    return true;
}

std::uint64_t Hundredths(const TimeOfDay& t) {
    return ((t.hour * 60ull + t.minute) * 60ull + t.second) * 100ull + t.hundredths;
}

}  // namespace

std::optional<TimeOfDay> ParseTimeOfDay(std::string_view text) {
    TimeOfDay t;
    if (text.size() != 8 && text.size() != 11) return std::nullopt;
    if (text[2] != ':' || text[5] != ':') return std::nullopt;
    if (!ReadTwoDigits(text, 0, 24, t.hour) || !ReadTwoDigits(text, 3, 60, t.minute) ||
        !ReadTwoDigits(text, 6, 60, t.second))
        return std::nullopt;
    if (text.size() == 11 && (text[8] != '.' || !ReadTwoDigits(text, 9, 100, t.hundredths)))
        return std::nullopt;
    return t;
}

TimeOfDay TimeOfDayAfter(const TimeOfDay& start, MachineTime elapsed) {
    std::uint64_t h = (Hundredths(start) + elapsed / (10 * kMillisecond)) % kHundredthsPerDay;
    TimeOfDay t;
    t.hundredths = static_cast<std::uint8_t>(h % 100);
    h /= 100;
    t.second = static_cast<std::uint8_t>(h % 60);
    h /= 60;
    t.minute = static_cast<std::uint8_t>(h % 60);
    t.hour = static_cast<std::uint8_t>(h / 60);
    return t;
}

MachineTime TimeSinceTimerTick(const TimeOfDay& time) {
    // Time since midnight in nanoseconds, then its remainder modulo one tick
    // (65536 / 1193182 s), in exact integer arithmetic.
    const std::uint64_t ns = Hundredths(time) * 10 * kMillisecond;
    const unsigned __int128 scaled = static_cast<unsigned __int128>(ns) * kTimerHz_x65536;
    const unsigned __int128 tickScaled = static_cast<unsigned __int128>(65536) * kSecond;
    return static_cast<MachineTime>((scaled % tickScaled) / kTimerHz_x65536);
}

}  // namespace machine

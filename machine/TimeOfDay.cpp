#include "machine/TimeOfDay.h"

#include <charconv>

namespace machine {
namespace {

constexpr std::uint64_t kHundredthsPerDay = 24ull * 60 * 60 * 100;
// The PC's timer runs on a 1.193182 MHz input clock and ticks once every
// 65536 of its periods, 18.2 times a second.
constexpr std::uint64_t kTimerInputHz = 1193182;
constexpr std::uint64_t kPeriodsPerTick = 65536;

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
    if (text.size() == 11 && (text[8] != '.' || !ReadTwoDigits(text, 9, 100, t.hundredths))) return std::nullopt;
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
    // The time since midnight in hundredths of a timer period, then its
    // remainder modulo one tick, in nanoseconds rounded down: exact, and
    // within 64 bits for any time of day.
    const std::uint64_t periodHundredths = Hundredths(time) * kTimerInputHz;
    const std::uint64_t intoTick = periodHundredths % (kPeriodsPerTick * 100);
    return intoTick * (10 * kMillisecond) / kTimerInputHz;
}

}  // namespace machine

#pragma once
// The real-time clock of the simulated PC, as DOS reports it: hours, minutes,
// seconds and hundredths. It runs with machine time from the moment set at start.

#include <cstdint>
#include <optional>
#include <string_view>

#include "machine/MachineTime.h"

namespace machine {

struct TimeOfDay {
    std::uint8_t hour = 0;
    std::uint8_t minute = 0;
    std::uint8_t second = 0;
    std::uint8_t hundredths = 0;

    friend bool operator==(const TimeOfDay&, const TimeOfDay&) = default;
};

// Reads "HH:MM:SS.hh" (the hundredths are optional); nothing on a malformed text.
std::optional<TimeOfDay> ParseTimeOfDay(std::string_view text);

// The time of day `elapsed` after `start`, wrapping at midnight.
TimeOfDay TimeOfDayAfter(const TimeOfDay& start, MachineTime elapsed);

// One tick of the PC's timer: 65536 periods of its 1.193182 MHz input.
inline constexpr MachineTime kTimerTick = 54'925'494;

// How far `time` lies past the last tick of the PC's 18.2 Hz timer, counting
// ticks from midnight.
MachineTime TimeSinceTimerTick(const TimeOfDay& time);

}  // namespace machine

/*
 * Translates between option texts and MachineOptions in both directions, and turns the finished
 * options into a machine's configuration. Setting an option checks its text against a list of
 * accepted spellings or with a parser before it stores anything, and the lists also supply the
 * choices in messages and help texts. Reading back compares with default options and gives text
 * only for what differs. The functions find an option by its name, so a new one needs an entry in
 * the table and a branch in each of them.
 */
#include "host/common/MachineOptions.h"

#include <array>

namespace host {
namespace {

// Values are matched as text, so "0x220" is refused although it names a listed port. The numbers
// are converted only after a match, which is why the conversions below handle no errors.
constexpr std::array<std::string_view, 7> kCardPorts{"210", "220", "230", "240", "250", "260", "none"};
constexpr std::array<std::string_view, 4> kCardMemories{"256", "512", "768", "1024"};
constexpr std::array<std::string_view, 2> kPaletteTimings{"retrace", "immediate"};

template <std::size_t N>
std::string Choices(const std::array<std::string_view, N>& values) {
    std::string list;
    for (std::string_view value : values) list += (list.empty() ? "" : ", ") + std::string(value);
    return list;
}

// Read from the profile table on each call, so a profile added there appears in the message too.
std::string ProfileNames() {
    std::string names;
    for (const machine::SpeedProfile& profile : machine::SpeedProfiles())
        names += (names.empty() ? "" : ", ") + std::string(profile.name);
    return names;
}

// Each profile begins with its own line break, so the list can follow directly on the colon of the
// help sentence.
std::string ProfileList() {
    std::string list;
    for (const machine::SpeedProfile& profile : machine::SpeedProfiles())
        list += "\n  " + std::string(profile.name) + ": " + std::string(profile.description);
    return list;
}

template <std::size_t N>
bool IsOneOf(std::string_view value, const std::array<std::string_view, N>& values) {
    for (std::string_view v : values)
        if (v == value) return true;
    return false;
}

std::string Quoted(std::string_view text) {
    std::string quoted;
    quoted.reserve(text.size() + 2);
    quoted.append(1, '\'').append(text).append(1, '\'');
    return quoted;
}

std::string NotOneOf(std::string_view value, const std::string& choices) {
    return Quoted(value) + " is not one of " + choices;
}

// This order is also the order of the machine's parameters in a page link.
constexpr std::array<MachineOptionSpec, 5> kSpecs{{
    {"machine", "PROFILE"},
    {"time-of-day", "HH:MM:SS.hh"},
    {"card-port", "PORT"},
    {"card-memory", "KIB"},
    {"palette-timing", "TIMING"},
}};

}  // namespace

// The span refers to a constant that lives as long as the program, so a caller may keep it.
std::span<const MachineOptionSpec> MachineOptionSpecs() { return kSpecs; }

std::string MachineOptionHelp(const MachineOptionSpec& spec) {
    if (spec.name == "machine") return "Speed profile of the simulated PC (default 486):" + ProfileList();
    if (spec.name == "time-of-day") return "Time of day at start; seeds the random lines (default: the local clock)";
    if (spec.name == "card-port")
        return "Base port of the sound card, or none for no card (default 220; one of " + Choices(kCardPorts) + ")";
    if (spec.name == "card-memory")
        return "The card's memory in KiB (default 1024; one of " + Choices(kCardMemories) + ")";
    if (spec.name == "palette-timing")
        return "When the video BIOS changes the palette on 486 and 286 (default retrace): retrace waits for the "
               "vertical retrace, one change a frame; immediate changes it at once, so a change lights only the "
               "lines below the beam";
    // Reached only by a name outside the table.
    return {};
}

std::optional<std::string> SetMachineOption(MachineOptions& options, std::string_view name, std::string_view value) {
    // Tested before the name, so an empty value gets this message even with an unknown name.
    if (value.empty()) return std::string("an empty value is not allowed");
    if (name == "machine") {
        const machine::SpeedProfile* profile = machine::FindSpeedProfile(value);
        if (!profile) return NotOneOf(value, ProfileNames());
        // Only the pointer is kept: the profile must outlive the options.
        options.profile = profile;
    } else if (name == "time-of-day") {
        const std::optional<machine::TimeOfDay> time = machine::ParseTimeOfDay(value);
        if (!time) return Quoted(value) + " is not a time HH:MM:SS.hh";
        options.timeOfDay = time;
    } else if (name == "card-port") {
        if (!IsOneOf(value, kCardPorts)) return NotOneOf(value, Choices(kCardPorts));
        // No port stands for no card. A number then replaces it, read as hexadecimal: "220" gives
        // 0x220, which is 544.
        options.cardPort = std::nullopt;
        if (value != "none") options.cardPort = static_cast<std::uint16_t>(std::stoi(std::string(value), nullptr, 16));
    } else if (name == "card-memory") {
        if (!IsOneOf(value, kCardMemories)) return NotOneOf(value, Choices(kCardMemories));
        // Read as decimal, unlike the port.
        options.cardMemoryKiB = static_cast<std::uint32_t>(std::stoul(std::string(value)));
    } else if (name == "palette-timing") {
        if (!IsOneOf(value, kPaletteTimings)) return NotOneOf(value, Choices(kPaletteTimings));
        // The check above lets only two spellings through, so what is not immediate is retrace.
        options.paletteTiming =
            value == "immediate" ? machine::PaletteTiming::Immediate : machine::PaletteTiming::Retrace;
    } else {
        return Quoted(name) + " is not an option of the machine";
    }
    return std::nullopt;
}

std::string TimeOfDayText(machine::TimeOfDay time) {
    std::string text;
    for (const unsigned field :
         {unsigned{time.hour}, unsigned{time.minute}, unsigned{time.second}, unsigned{time.hundredths}}) {
        // The length so far picks the separator: none at 0, a colon at 2 and 5, and the dot at 8,
        // after a text such as "12:34:56".
        text.append(text.size() == 8 ? "." : text.empty() ? "" : ":");
        // Always two digits, so 7 gives "07"; the % 10 on the tens keeps that character a digit
        // even for a field of 100 or more.
        text.append(1, static_cast<char>('0' + field / 10 % 10)).append(1, static_cast<char>('0' + field % 10));
    }
    return text;
}

std::optional<std::string> MachineOptionValue(const MachineOptions& options, std::string_view name) {
    // The comparison is with the default value, not with what was set: an explicit card-memory of
    // 1024 gives none as well. A given time of day has no default to equal and is therefore
    // written whenever there is one.
    const MachineOptions defaults;
    if (name == "machine" && options.profile != defaults.profile) return std::string(options.profile->name);
    if (name == "time-of-day" && options.timeOfDay) return TimeOfDayText(*options.timeOfDay);
    if (name == "card-port" && options.cardPort != defaults.cardPort) {
        if (!options.cardPort) return std::string("none");
        // The ports the option takes are written in hexadecimal with decimal digits only (210 to 260).
        return std::to_string(*options.cardPort / 256 * 100 + *options.cardPort / 16 % 16 * 10 +
                              *options.cardPort % 16);
    }
    if (name == "card-memory" && options.cardMemoryKiB != defaults.cardMemoryKiB)
        return std::to_string(options.cardMemoryKiB);
    // Of the two timings SetMachineOption stores, the one that is not the default is immediate.
    if (name == "palette-timing" && options.paletteTiming != defaults.paletteTiming) return std::string("immediate");
    return std::nullopt;
}

machine::MachineConfig MachineConfigFor(const MachineOptions& options, machine::TimeOfDay localTime,
                                        std::vector<std::pair<std::string, std::string>> environment) {
    machine::MachineConfig config;
    config.profile = options.profile;
    // A given time takes precedence over the host's clock, so runs can be started alike.
    config.startTime = options.timeOfDay ? *options.timeOfDay : localTime;
    config.environment = std::move(environment);
    config.cardPort = options.cardPort;
    config.cardMemoryKiB = options.cardMemoryKiB;
    config.paletteTiming = options.paletteTiming;
    return config;
}

}  // namespace host

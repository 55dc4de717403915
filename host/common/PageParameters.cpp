#include "host/common/PageParameters.h"

#include <algorithm>
#include <array>
#include <vector>

#include "machine/VgaDisplay.h"

namespace host {
namespace {

using Setter = std::optional<std::string> (*)(PageParameters&, std::string_view name, std::string_view value);

struct PageParameter {
    PageParameterSpec spec;
    Setter set;
};

constexpr std::array<std::string_view, 2> kScales{"whole", "fill"};

std::string Quoted(std::string_view text) { return std::string(1, '\'').append(text).append(1, '\''); }

std::optional<std::string> SetFlag(bool& flag, std::string_view value) {
    if (!value.empty()) return "takes no value (" + Quoted(value) + " given)";
    flag = true;
    return std::nullopt;
}

std::optional<std::string> SetTarget(std::optional<SeekTarget>& target, std::string_view value) {
    SeekTarget read;
    if (std::optional<std::string> problem = ParseStartAt(value, read)) return problem;
    target = read;
    return std::nullopt;
}

std::optional<std::string> SetMachine(PageParameters& p, std::string_view name, std::string_view value) {
    return SetMachineOption(p.machine, name, value);
}

const std::vector<PageParameter>& Table() {
    static const std::vector<PageParameter> table = [] {
        std::vector<PageParameter> rows;
        for (const MachineOptionSpec& spec : MachineOptionSpecs())
            rows.push_back({{spec.name, spec.valueName, spec.help}, SetMachine});
        rows.push_back({{"start-at", "SECONDS|SCENE",
                         "Start at that moment of machine time or at a scene: " + SceneNameList()},
                        [](PageParameters& p, std::string_view, std::string_view value) {
                            return SetTarget(p.startAt, value);
                        }});
        rows.push_back({{"run-to", "SECONDS|SCENE",
                         "Run unpaced to that moment or scene and hold the picture there (at the first frame when "
                         "the moment comes before it)"},
                        [](PageParameters& p, std::string_view, std::string_view value) {
                            return SetTarget(p.runTo, value);
                        }});
        rows.push_back({{"autostart", "", "Start at once, without the cover"},
                        [](PageParameters& p, std::string_view, std::string_view value) {
                            return SetFlag(p.autostart, value);
                        }});
        rows.push_back({{"mute", "", "Start with the sound muted"},
                        [](PageParameters& p, std::string_view, std::string_view value) {
                            return SetFlag(p.mute, value);
                        }});
        rows.push_back({{"scale", "whole|fill",
                         "whole: the largest whole factor of device pixels (the default); fill: as large as the page"},
                        [](PageParameters& p, std::string_view, std::string_view value) -> std::optional<std::string> {
                            if (value != kScales[0] && value != kScales[1])
                                return Quoted(value) + " is not one of whole, fill";
                            p.scale = value == kScales[1] ? PictureScale::Fill : PictureScale::Whole;
                            return std::nullopt;
                        }});
        rows.push_back({{"record-audio", "SECONDS", "Keep that much of the sound handed to the output, for tests"},
                        [](PageParameters& p, std::string_view, std::string_view value) -> std::optional<std::string> {
                            const std::optional<machine::MachineTime> seconds = ParseSeconds(value);
                            if (!seconds) return Quoted(value) + " is not a number of seconds";
                            p.recordAudio = seconds;
                            return std::nullopt;
                        }});
        return rows;
    }();
    return table;
}

const std::vector<PageParameterSpec>& Specs() {
    static const std::vector<PageParameterSpec> specs = [] {
        std::vector<PageParameterSpec> list;
        for (const PageParameter& row : Table()) list.push_back(row.spec);
        return list;
    }();
    return specs;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// application/x-www-form-urlencoded, as URLSearchParams reads it: a "%" not
// followed by two hex digits stays as it is.
std::string Decoded(std::string_view text) {
    std::string decoded;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            decoded += ' ';
        } else if (text[i] == '%' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 &&
                   HexDigit(text[i + 2]) >= 0) {
            decoded += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
            i += 2;
        } else {
            decoded += text[i];
        }
    }
    return decoded;
}

// Control characters shown as \xNN, so a message stays one readable line.
std::string Printable(std::string_view text) {
    std::string shown;
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7f) {
            shown += c;
            continue;
        }
        constexpr std::string_view kHex = "0123456789abcdef";
        shown.append("\\x").append(1, kHex[byte >> 4]).append(1, kHex[byte & 15]);
    }
    return shown;
}

std::size_t EditDistance(std::string_view a, std::string_view b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (lower(a[i - 1]) == lower(b[j - 1]) ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

std::string UnknownName(std::string_view name) {
    std::string message = Quoted(name) + " is not a parameter of the page";
    const PageParameterSpec* closest = nullptr;
    std::size_t distance = 3;  // a misspelling is at most two letters away, ignoring case
    std::string names;
    for (const PageParameterSpec& spec : Specs()) {
        names += (names.empty() ? "" : ", ") + std::string(spec.name);
        if (const std::size_t d = EditDistance(name, spec.name); d < distance) {
            distance = d;
            closest = &spec;
        }
    }
    if (closest) message += " (did you mean " + std::string(closest->name) + "?)";
    return message + "; it takes " + names;
}

// Seconds to the millisecond below, e.g. "20.092".
std::string MillisecondsText(machine::MachineTime t) {
    const std::string milliseconds = std::to_string(1000 + t % machine::kSecond / machine::kMillisecond);
    return std::to_string(t / machine::kSecond) + "." + milliseconds.substr(1);
}

}  // namespace

std::span<const PageParameterSpec> PageParameterSpecs() { return Specs(); }

std::optional<std::string> ReadPageParameters(std::string_view query, PageParameters& parameters) {
    if (query.starts_with('?')) query.remove_prefix(1);
    std::vector<std::string> seen;
    while (!query.empty()) {
        const std::size_t end = std::min(query.find('&'), query.size());
        const std::string_view piece = query.substr(0, end);
        query.remove_prefix(std::min(end + 1, query.size()));
        if (piece.empty()) continue;
        const std::size_t equals = piece.find('=');
        const std::string name = Decoded(piece.substr(0, equals));
        const std::string value = equals == std::string_view::npos ? "" : Decoded(piece.substr(equals + 1));
        const auto row = std::find_if(Table().begin(), Table().end(),
                                      [&](const PageParameter& p) { return p.spec.name == name; });
        if (row == Table().end()) return Printable(UnknownName(name));
        if (std::find(seen.begin(), seen.end(), name) != seen.end())
            return Printable(name + ": given twice; give each parameter once");
        seen.push_back(name);
        if (const std::optional<std::string> problem = row->set(parameters, name, value))
            return Printable(name + ": " + *problem);
    }
    if (parameters.startAt && parameters.runTo)
        return std::string("run-to: not with start-at (run-to holds the picture at its moment, start-at plays from "
                           "one; give one of them)");
    return std::nullopt;
}

std::string PageLinkQuery(const PageParameters& given, machine::TimeOfDay seed, machine::MachineTime shownFrame,
                          PictureScale scale, bool muted) {
    std::string query;
    const auto add = [&](std::string_view name, std::string_view value) {
        query.append(query.empty() ? "?" : "&").append(name);
        if (!value.empty()) query.append("=").append(value);
    };
    for (const MachineOptionSpec& spec : MachineOptionSpecs()) {
        if (spec.name == "time-of-day") add(spec.name, TimeOfDayText(given.machine.timeOfDay.value_or(seed)));
        else if (const std::optional<std::string> value = MachineOptionValue(given.machine, spec.name))
            add(spec.name, *value);
    }
    // A moment half a frame before the frame's start: a replay reaches it
    // within a few milliseconds (the program's longest single step), so it
    // shows that frame first.
    const machine::MachineTime halfFrame = machine::VgaDisplay::FrameMoment(1) / 2;
    add("start-at", MillisecondsText(shownFrame > halfFrame ? shownFrame - halfFrame : 0));
    if (given.autostart) add("autostart", "");
    if (muted) add("mute", "");
    if (scale == PictureScale::Fill) add("scale", "fill");
    return query;
}

}  // namespace host

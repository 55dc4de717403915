#include "machine/SpeedProfile.h"

#include <array>

namespace machine {
namespace {

constexpr MachineTime ns(double nanoseconds) { return static_cast<MachineTime>(nanoseconds); }
constexpr MachineTime us(double microseconds) { return static_cast<MachineTime>(microseconds * 1000); }

constexpr std::array kProfiles{
    SpeedProfile{
        .name = "486",
        .description = "486DX-33 class PC, 16-bit ISA VGA card (the default)",
        .portAccess = ns(800),
        .dosCall = us(40),
        .dosByte = ns(100),
        .graphicsCall = us(15),
        .lineStep = ns(150),
        .pixelWrite = ns(1000),
        .videoFillByte = ns(300),
        .colourRegisterWrite = us(12),
        .paletteEntryWrite = us(12),
        .modeSet = us(25000),
    },
    SpeedProfile{
        .name = "286",
        .description = "286-12 class PC, 8-bit ISA VGA card",
        .portAccess = ns(1000),
        .dosCall = us(150),
        .dosByte = ns(500),
        .graphicsCall = us(60),
        .lineStep = ns(800),
        .pixelWrite = ns(1500),
        .videoFillByte = ns(750),
        .colourRegisterWrite = us(50),
        .paletteEntryWrite = us(50),
        .modeSet = us(60000),
    },
    SpeedProfile{
        .name = "host",
        .description = "no modelled cost: only the waits take time",
        .portAccess = 0,
        .dosCall = 0,
        .dosByte = 0,
        .graphicsCall = 0,
        .lineStep = 0,
        .pixelWrite = 0,
        .videoFillByte = 0,
        .colourRegisterWrite = 0,
        .paletteEntryWrite = 0,
        .modeSet = 0,
    },
};

}  // namespace

std::span<const SpeedProfile> SpeedProfiles() { return kProfiles; }

const SpeedProfile& DefaultSpeedProfile() { return kProfiles.front(); }

const SpeedProfile* FindSpeedProfile(std::string_view name) {
    for (const auto& profile : kProfiles)
        if (profile.name == name) return &profile;
    return nullptr;
}

}  // namespace machine

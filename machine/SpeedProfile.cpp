#include "machine/SpeedProfile.h"

#include <array>

namespace machine {
namespace {

constexpr MachineTime ns(double nanoseconds) { return static_cast<MachineTime>(nanoseconds); }
constexpr MachineTime us(double microseconds) { return static_cast<MachineTime>(microseconds * 1000); }

// Video memory on the ISA bus: a 16-bit card answers a read or a write of a
// byte or a word in about 0.5 us (with its wait states), an 8-bit card a byte
// in about 1 us.
constexpr MachineTime kIsa16VideoAccess = ns(500);
constexpr MachineTime kIsa8VideoAccess = ns(1000);

constexpr std::array kProfiles{
    SpeedProfile{
        .name = "486",
        .description = "486DX-33 class PC, 16-bit ISA VGA card (the default)",
        // An IN or OUT costs the 486 about 30 clocks and then waits for the ISA bus cycle.
        .portAccess = ns(800),
        // INT 21h entry, file table lookup and return, from the disk cache.
        .dosCall = us(40),
        // A REP MOVSB out of the cache: a few clocks a byte.
        .dosByte = ns(100),
        // The library's far call, argument checks and clipping, and the call
        // into the driver through its dispatch table: some 400 instructions.
        .graphicsCall = us(15),
        // The driver's Bresenham step in planar mode: error term, minor step,
        // bit-mask rotation and the dot pattern, about 16 clocks.
        .lineStep = ns(500),
        // A planar pixel: the bit mask OUT to the graphics controller, then a
        // read to load the latches and a write back.
        .pixelWrite = ns(800) + 2 * kIsa16VideoAccess,
        // REP STOSW with all four planes enabled: one 16-bit write for every two bytes.
        .videoFillByte = kIsa16VideoAccess / 2,
        // INT 10h set-DAC-register: BIOS dispatch and four OUTs (index, red, green, blue).
        .colourRegisterWrite = us(12),
        // INT 10h set-palette-register: BIOS dispatch, the attribute
        // controller's flip-flop reset, index, value and video re-enable.
        .paletteEntryWrite = us(12),
        // INT 10h mode 12h: some sixty CRTC, sequencer and controller
        // registers, and all of video memory cleared.
        .modeSet = us(25000),
        // The BIOS polls the input status register for the vertical retrace
        // before it programs the DAC or the attribute controller, as period
        // BIOSes did to keep the screen free of snow and flicker.
        .paletteWaitsForRetrace = true,
    },
    SpeedProfile{
        .name = "286",
        .description = "286-12 class PC, 8-bit ISA VGA card",
        // An 8-bit ISA I/O cycle.
        .portAccess = ns(1000),
        // The same DOS work on a CPU about five times slower.
        .dosCall = us(150),
        .dosByte = ns(500),
        .graphicsCall = us(60),
        // The same Bresenham step, some 24 clocks at 12 MHz.
        .lineStep = ns(2000),
        // The bit mask OUT, then a read and a write over the 8-bit bus.
        .pixelWrite = ns(1000) + 2 * kIsa8VideoAccess,
        // The card takes a bus cycle for every byte.
        .videoFillByte = kIsa8VideoAccess,
        .colourRegisterWrite = us(50),
        .paletteEntryWrite = us(50),
        .modeSet = us(60000),
        .paletteWaitsForRetrace = true,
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
        .paletteWaitsForRetrace = false,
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

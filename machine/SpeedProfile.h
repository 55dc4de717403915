#pragma once
// How long the simulated PC takes for the work the program gives it. Every
// figure the machine charges lives in this one table; the README explains
// where each comes from.

#include <span>
#include <string_view>

#include "machine/MachineTime.h"

namespace machine {

struct SpeedProfile {
    std::string_view name;
    std::string_view description;

    MachineTime portAccess;           // one IN or OUT on the ISA bus
    MachineTime dosCall;              // one DOS file call (INT 21h), excluding the bytes it moves
    MachineTime dosByte;              // each byte a DOS read moves from the disk cache
    MachineTime graphicsCall;         // entering the graphics library: dispatch, checks, clipping
    MachineTime lineStep;             // CPU time per pixel position along a line
    MachineTime pixelWrite;           // one pixel written to planar video memory (read-modify-write)
    MachineTime videoFillByte;        // one byte of a screen fill, all four planes at once
    MachineTime colourRegisterWrite;  // SetRGBPalette: video BIOS call and DAC writes
    MachineTime paletteEntryWrite;    // SetPalette: video BIOS call and attribute controller
    MachineTime modeSet;              // switching to 640x480x16, video memory cleared
    // The video BIOS waits for the vertical retrace before it changes the
    // palette, so a change never tears a frame: each palette call then takes
    // up to one frame. The machine's palette timing can choose a BIOS that
    // does not wait (see PaletteTiming).
    bool paletteWaitsForRetrace;
};

// The profiles a user can choose, the default first.
std::span<const SpeedProfile> SpeedProfiles();
const SpeedProfile& DefaultSpeedProfile();
// The profile of that name, or nullptr.
const SpeedProfile* FindSpeedProfile(std::string_view name);

}  // namespace machine

#include "gus/Registers.h"

namespace gus {
namespace {

constexpr int kRampScaleShift = 6;
// Ramp start and end take the top 8 bits of a 12-bit volume.
constexpr int kRampVolumeShift = 4;

std::uint8_t RampVolume(std::uint16_t volume) { return static_cast<std::uint8_t>(volume >> kRampVolumeShift); }

}  // namespace

// The rate is or-ed in unmasked, so a rate above 63 also sets scale bits.
void GusSetRampRate(std::uint8_t voice, std::uint8_t scale, std::uint8_t rate) {
    WriteVoiceRegister8(voice, Register::RampRate, static_cast<std::uint8_t>(scale << kRampScaleShift | rate));
}

void GusSetRampRange(std::uint8_t voice, std::uint16_t startVolume, std::uint16_t endVolume) {
    WriteVoiceRegister8(voice, Register::RampStart, RampVolume(startVolume));
    WriteVoiceRegister8(voice, Register::RampEnd, RampVolume(endVolume));
}

void GusSetRampMode(std::uint8_t voice, std::uint8_t mode) { ModifyRampControl(voice, kRampModeKeptBits, mode); }

void GusStartRamp(std::uint8_t voice) { ModifyRampControl(voice, kClearStopBits, 0); }

void GusStopRamp(std::uint8_t voice) { ModifyRampControl(voice, kClearStopBits, kStopBits); }

}  // namespace gus

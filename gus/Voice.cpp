/*
 * Sets up, starts, stops and locates single voices through GF1 registers, picking the voice
 * through the select cache, so a run of calls for one voice writes the select port at most once.
 */
#include "gus/Registers.h"

namespace gus {
namespace {

// The current-volume register holds the 12-bit volume in its bits 15-4.
constexpr int kVolumeShift = 4;

}  // namespace

void GusSetPan(std::uint8_t voice, std::uint8_t pan) { WriteVoiceRegister8(voice, Register::Pan, pan); }

void GusSetVolume(std::uint8_t voice, std::uint16_t volume) {
    // The cast drops volume bits above bit 11: 0x1FFF is written as 0xFFF0.
    WriteVoiceRegister16(voice, Register::CurrentVolume, static_cast<std::uint16_t>(volume << kVolumeShift));
}

void GusSetFrequency(std::uint8_t voice, std::uint16_t hertz) {
    // The division drops the remainder: with FreqDivisor 37, 44100 Hz becomes 1191 and anything
    // below 37 Hz becomes 0.
    WriteVoiceRegister16(voice, Register::FrequencyControl, static_cast<std::uint16_t>(hertz / FreqDivisor));
}

void GusSetVoiceMode(std::uint8_t voice, std::uint8_t mode) { ModifyVoiceControl(voice, kVoiceModeKeptBits, mode); }

void GusSetVoiceAddresses(std::uint8_t voice, CardAddress current, CardAddress loopStart, CardAddress loopEnd) {
    // WriteAddress writes to whichever voice is selected, so this must come first.
    SelectVoiceCached(voice);
    WriteAddress(Register::CurrentAddressHigh, current);
    WriteAddress(Register::LoopStartHigh, loopStart);
    WriteAddress(Register::LoopEndHigh, loopEnd);
}

void GusStartVoice(std::uint8_t voice) { ModifyVoiceControl(voice, kClearStopBits, 0); }

void GusStopVoice(std::uint8_t voice) { ModifyVoiceControl(voice, kClearStopBits, kStopBits); }

// The high register is read first; the fraction of the low one is dropped.
CardAddress GusVoicePosition(std::uint8_t voice) {
    SelectVoiceCached(voice);
    const std::uint16_t high = ReadRegister16(Register::CurrentAddressHighRead);
    const std::uint16_t low = ReadRegister16(Register::CurrentAddressLowRead);
    // High 0x0001 and low 0x0200 give 0x80 | 1, card address 0x81.
    return static_cast<CardAddress>(high & kHighAddressBits) << kHighAddressShift | low >> kLowAddressShift;
}

}  // namespace gus

#include <algorithm>

#include "gus/Registers.h"

namespace gus {
namespace {

constexpr std::uint8_t kFewestVoices = 1;
constexpr std::uint8_t kMostVoices = 32;

// Registers read after the reset settles, only to clear what they latch.
void ReadAndDiscardStatus() {
    ReadRegister8(Register::DmaControl);
    ReadRegister8(Register::SamplingControl);
    ReadRegister8(Register::IrqSourceRead);
}

// Selects each of the 32 voices straight, bypassing the cache, and stops the
// voice and its ramp.
void StopEveryVoice() {
    for (std::uint8_t voice = 0; voice < kMostVoices; ++voice) {
        CardOut8(CardPort::VoiceSelect, voice);
        WriteRegister8(Register::VoiceControl, kStopBits);
        WriteRegister8(Register::RampControl, kStopBits);
    }
}

}  // namespace

const std::array<std::uint16_t, 32> DivisorTable{
    592, 296, 197, 148, 118, 99, 85, 74, 66, 60, 54, 50, 46, 43, 40, 37,
    35,  33,  31,  30,  28,  27, 26, 25, 24, 23, 22, 21, 20, 20, 19, 18,
};

void HoldResetThenRun() {
    WriteRegister8(Register::Reset, kResetHold);
    GusDelay();
    GusDelay();
    WriteRegister8(Register::Reset, kResetRun);
    GusDelay();
    GusDelay();
}

// A voice count outside 1 to 32 is clamped into it: the card cannot mix more
// than 32 voices, and DivisorTable has an entry for each of 1 to 32 only.
void GusReset(std::uint8_t voices) {
    const std::uint8_t active = std::clamp(voices, kFewestVoices, kMostVoices);
    SelectedVoice = kNoVoiceSelected;
    HoldResetThenRun();
    WriteRegister8(Register::DmaControl, 0);
    WriteRegister8(Register::TimerControl, 0);
    WriteRegister8(Register::SamplingControl, 0);
    WriteRegister8(Register::ActiveVoices, static_cast<std::uint8_t>((active - 1) | kActiveVoicesFixedBits));
    GusVoices = active;
    FreqDivisor = DivisorTable[active - 1];
    CardIn8(CardPort::IrqStatus);
    ReadAndDiscardStatus();
    StopEveryVoice();
    ReadAndDiscardStatus();
    WriteRegister8(Register::Reset, kResetRunWithOutput);
}

}  // namespace gus

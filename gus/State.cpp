/*
 * Defines the driver's shared variables and a function that puts each of them back to its starting
 * value, with FreqDivisor at the 16-voice entry of DivisorTable, 37.
 */
#include "gus/Gus.h"
#include "gus/Registers.h"

namespace gus {
namespace {

constexpr std::uint16_t kDivisorFor16Voices = 37;

}  // namespace

std::uint16_t GusBase = 0;
EnvironmentText GusEnv;
bool GusFound = false;
std::uint16_t GusMemoryKB = 0;
std::uint8_t GusVoices = 0;
std::uint16_t FreqDivisor = kDivisorFor16Voices;
std::uint8_t SelectedVoice = kNoVoiceSelected;

void GusSetInitialState() {
    GusBase = 0;
    GusEnv = {};
    GusFound = false;
    GusMemoryKB = 0;
    GusVoices = 0;
    FreqDivisor = kDivisorFor16Voices;
    SelectedVoice = kNoVoiceSelected;
}

}  // namespace gus

#pragma once
// The driver of the GF1 wavetable sound card: finding, sizing and resetting
// the card, its on-board memory, and its voices and volume ramps. It reaches
// the card only through the platform's port primitives and reports nothing;
// a missing card shows only as GusFound false and GusBase 0, and then every
// card operation leaves the card's ports alone (reads give all ones) but
// takes as long as with a card.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace gus {

// A byte address in the card's memory, 0 to 0xFFFFF.
using CardAddress = std::uint32_t;
inline constexpr CardAddress kLastCardAddress = 0xFFFFF;

// The value of ULTRASND as detection keeps it: at most 20 characters, held in
// place like the runtime's short strings.
struct EnvironmentText {
    static constexpr std::size_t kCapacity = 20;
    std::array<char, kCapacity> characters{};
    std::uint8_t length = 0;

    std::string_view text() const { return {characters.data(), length}; }
};

// The driver's state, living for the whole run.
extern std::uint16_t GusBase;       // base port of the card; 0 = no card found
extern EnvironmentText GusEnv;      // ULTRASND, leading blanks removed
extern bool GusFound;               // the last detection found a card
extern std::uint16_t GusMemoryKB;   // on-board memory in KiB, set when a card was found
extern std::uint8_t GusVoices;      // active voices of the last reset
extern std::uint16_t FreqDivisor;   // Hz to frequency-control value
extern std::uint8_t SelectedVoice;  // last voice written through the cache; 0xFF = none

// Voice count 1..32 to its Hz divisor (entry k - 1 serves k voices).
extern const std::array<std::uint16_t, 32> DivisorTable;

// The driver's state as the program is loaded: no card, nothing selected, divisor for 16 voices.
void GusSetInitialState();

// Seven reads of the delay port, to let the card settle.
void GusDelay();

// Writes one byte of card memory.
void GusPoke(CardAddress address, std::uint8_t value);
// Reads one byte of card memory.
std::uint8_t GusPeek(CardAddress address);
// Writes two bytes of card memory, low byte first.
void GusPokeWord(CardAddress address, std::uint16_t value);
// Reads two bytes of card memory, the first as the low byte.
std::uint16_t GusPeekWord(CardAddress address);

// Finds the card from ULTRASND, else at 0x220, else by a scan; sizes and resets it.
void GusDetect();
// Tries a card at `port`; true (and GusBase = port) when it answers.
bool GusProbe(std::uint16_t port);
// The memory of the card at GusBase in KiB: 256, 512, 768 or 1024.
std::uint16_t GusMemorySize();
// Brings the card into a known state with `voices` active voices, every voice and ramp stopped.
void GusReset(std::uint8_t voices);

// The loop bit of a voice mode: 8-bit data, forwards, looping.
inline constexpr std::uint8_t kVoiceModeLoop = 0x08;

// Voice operations: pan 0 (left) to 15 (right); 12-bit volume; rate in Hz.
void GusSetPan(std::uint8_t voice, std::uint8_t pan);
void GusSetVolume(std::uint8_t voice, std::uint16_t volume);
void GusSetFrequency(std::uint8_t voice, std::uint16_t hertz);
// Replaces the mode bits 2-6 of the voice control, keeping the stop and interrupt bits.
void GusSetVoiceMode(std::uint8_t voice, std::uint8_t mode);
// Sets where the voice plays from and where it loops, at whole bytes.
void GusSetVoiceAddresses(std::uint8_t voice, CardAddress current, CardAddress loopStart, CardAddress loopEnd);
void GusStartVoice(std::uint8_t voice);
void GusStopVoice(std::uint8_t voice);
// The whole-byte card address the voice is playing.
CardAddress GusVoicePosition(std::uint8_t voice);

// Volume ramp operations: scale 0..3 and step 0..63; volumes 12-bit.
void GusSetRampRate(std::uint8_t voice, std::uint8_t scale, std::uint8_t rate);
void GusSetRampRange(std::uint8_t voice, std::uint16_t startVolume, std::uint16_t endVolume);
// Replaces the mode bits 3, 4 and 6 of the ramp control.
void GusSetRampMode(std::uint8_t voice, std::uint8_t mode);
void GusStartRamp(std::uint8_t voice);
void GusStopRamp(std::uint8_t voice);

}  // namespace gus

#include "intro/Music.h"

#include <algorithm>

#include "gus/Gus.h"
#include "intro/Program.h"
#include "platform/DosFile.h"
#include "platform/ProgramEnd.h"
#include "platform/Wait.h"

namespace intro {
namespace {

// Where each file operation of StartMusic stands in the program's code, as
// the runtime error report names it: one fixed address per operation.
constexpr platform::CodeAddress kOpenSample{0x0000, 0x0123};
constexpr platform::CodeAddress kSizeSample{0x0000, 0x0134};
constexpr platform::CodeAddress kReadSample{0x0000, 0x0162};
constexpr platform::CodeAddress kSizeSampleAgain{0x0000, 0x01A9};
constexpr platform::CodeAddress kCloseSample{0x0000, 0x01BA};

constexpr std::uint8_t kLeftVoice = 0;
constexpr std::uint8_t kRightVoice = 1;
constexpr std::uint8_t kFullLeft = 0;
constexpr std::uint8_t kFullRight = 15;
constexpr std::uint16_t kSilent = 0;
constexpr std::uint16_t kHalfLevel = 0xEFF;
constexpr std::uint16_t kSampleRateHz = 8200;
constexpr std::uint16_t kRightVoiceDelayMs = 20;
constexpr std::uint16_t kSilentLeadInMs = 1040;

// The sample starts at card address 1; address 0 belongs to the probe.
constexpr gus::CardAddress kFirstSampleAddress = 1;
// The file's unsigned samples become the card's signed ones by flipping the top bit.
constexpr std::uint8_t kSignBit = 0x80;

// The runtime's I/O check after each file operation.
void CheckIo(std::uint16_t error, platform::CodeAddress where) {
    if (error != 0) platform::EndWithRuntimeError(error, where);
}

// The last card address the sample may use: the card's memory less one
// byte, as it starts at address 1. Storing stops there, so a sample larger
// than the card never wraps over address 0. With no card the driver stores
// nothing, and the copy runs as on the largest card, taking its time.
gus::CardAddress LastSampleAddress() {
    const gus::CardAddress memoryBytes = gus::CardAddress{gus::GusMemoryKB} * 1024;
    return memoryBytes == 0 ? gus::kLastCardAddress : memoryBytes - 1;
}

void StartVoiceAt(std::uint8_t voice, gus::CardAddress loopEnd) {
    gus::GusSetVoiceAddresses(voice, kFirstSampleAddress, kFirstSampleAddress, loopEnd);
    gus::GusStartVoice(voice);
}

}  // namespace

void StartMusic() {
    gus::GusDetect();

    // The whole file is read whether or not a card was found, so the scenes
    // start at the same moment either way.
    platform::DosFile sample;
    CheckIo(sample.open(kSampleFile, platform::DosAccess::ReadWrite), kOpenSample);
    std::uint32_t size = 0;
    CheckIo(sample.size(size), kSizeSample);
    const gus::CardAddress lastAddress = LastSampleAddress();
    for (std::uint32_t index = 0; index < size; ++index) {
        std::uint8_t byte = 0;
        CheckIo(sample.readByte(byte), kReadSample);
        const gus::CardAddress address = kFirstSampleAddress + index;
        if (address <= lastAddress) gus::GusPoke(address, byte ^ kSignBit);
    }
    std::uint32_t loopEnd = 0;
    CheckIo(sample.size(loopEnd), kSizeSampleAgain);
    loopEnd = std::min(loopEnd, lastAddress);
    CheckIo(sample.close(), kCloseSample);

    gus::GusSetPan(kLeftVoice, kFullLeft);
    gus::GusSetPan(kRightVoice, kFullRight);
    gus::GusSetVolume(kLeftVoice, kSilent);
    gus::GusSetVolume(kRightVoice, kSilent);
    gus::GusSetVoiceMode(kLeftVoice, gus::kVoiceModeLoop);
    gus::GusSetVoiceMode(kRightVoice, gus::kVoiceModeLoop);
    gus::GusSetFrequency(kLeftVoice, kSampleRateHz);
    gus::GusSetFrequency(kRightVoice, kSampleRateHz);

    StartVoiceAt(kLeftVoice, loopEnd);
    platform::WaitMilliseconds(kRightVoiceDelayMs);
    StartVoiceAt(kRightVoice, loopEnd);
    platform::WaitMilliseconds(kSilentLeadInMs);

    gus::GusSetVolume(kLeftVoice, kHalfLevel);
    gus::GusSetVolume(kRightVoice, kHalfLevel);
}

void StopMusic() {
    gus::GusStopVoice(kLeftVoice);
    gus::GusStopVoice(kRightVoice);
}

}  // namespace intro

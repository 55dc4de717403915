#include <algorithm>

#include "gus/Registers.h"
#include "platform/Environment.h"

namespace gus {
namespace {

constexpr std::string_view kEnvironmentVariable = "ULTRASND";
constexpr std::uint16_t kDefaultPort = 0x220;
constexpr std::uint16_t kLowestPort = 0x210;
constexpr std::uint16_t kHighestPort = 0x260;
constexpr std::uint16_t kPortStep = 0x10;
constexpr std::size_t kPortDigits = 3;
constexpr char kBlank = ' ';

// The probe's test pattern: one byte at address 0, another that would land
// on it if the memory only echoed the last byte written.
constexpr CardAddress kProbeAddress = 0x000;
constexpr CardAddress kProbeOtherAddress = 0x100;
constexpr std::uint8_t kProbePattern = 0xAA;
constexpr std::uint8_t kProbeOtherPattern = 0x55;

constexpr CardAddress kBankSize = 0x40000;  // 256 KiB
constexpr std::uint16_t kBankKiB = 256;
constexpr int kBanks = 4;

constexpr std::uint8_t kVoicesAtStart = 16;

void ReadEnvironmentVariable() {
    const std::string value = platform::GetEnvironment(kEnvironmentVariable);
    GusEnv.length = static_cast<std::uint8_t>(std::min(value.size(), EnvironmentText::kCapacity));
    std::copy_n(value.begin(), GusEnv.length, GusEnv.characters.begin());
}

void RemoveLeadingBlanks() {
    const std::string_view text = GusEnv.text();
    const std::size_t blanks = std::min(text.find_first_not_of(kBlank), text.size());
    std::copy(GusEnv.characters.begin() + blanks, GusEnv.characters.begin() + GusEnv.length, GusEnv.characters.begin());
    GusEnv.length = static_cast<std::uint8_t>(GusEnv.length - blanks);
}

bool IsCardPort(std::uint16_t port) { return port >= kLowestPort && port <= kHighestPort && port % kPortStep == 0; }

// Probes the port ULTRASND names, when it names one a card could sit at.
void ProbeNamedPort() {
    if (GusEnv.length == 0) return;
    RemoveLeadingBlanks();
    std::uint16_t port = 0;
    if (platform::ReadHexadecimal(GusEnv.text().substr(0, kPortDigits), port) && IsCardPort(port)) GusProbe(port);
}

void ProbeDefaultThenScan() {
    if (GusProbe(kDefaultPort)) return;
    for (std::uint16_t port = kLowestPort; port <= kHighestPort; port += kPortStep)
        if (GusProbe(port)) return;
}

}  // namespace

void GusDetect() {
    GusBase = 0;
    ReadEnvironmentVariable();
    ProbeNamedPort();
    if (GusBase == 0) ProbeDefaultThenScan();
    GusFound = GusBase != 0;
    if (!GusFound) return;
    GusMemoryKB = GusMemorySize();
    GusReset(kVoicesAtStart);
}

// The candidate's registers are reached as the card's own by pointing GusBase
// at it for the duration of the probe.
bool GusProbe(std::uint16_t port) {
    const std::uint16_t previous = GusBase;
    GusBase = port;
    HoldResetThenRun();
    GusPoke(kProbeAddress, kProbePattern);
    GusPoke(kProbeOtherAddress, kProbeOtherPattern);
    const bool answered = GusPeek(kProbeAddress) == kProbePattern;
    GusBase = answered ? port : previous;
    return answered;
}

std::uint16_t GusMemorySize() {
    for (int bank = 1; bank < kBanks; ++bank) {
        const CardAddress address = kBankSize * static_cast<CardAddress>(bank);
        GusPoke(address, kProbePattern);
        if (GusPeek(address) != kProbePattern) return static_cast<std::uint16_t>(kBankKiB * bank);
    }
    return kBankKiB * kBanks;
}

}  // namespace gus

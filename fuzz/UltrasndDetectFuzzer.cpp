// Card detection from any ULTRASND value, against a simulated card at a port
// and with a memory size taken from the input's first bytes (or no card).
// Besides not crashing, detection must find exactly the card a scan can
// reach, size it right, and keep the variable as it documents.
#include <algorithm>
#include <array>
#include <string>

#include "FuzzCheck.h"
#include "FuzzInput.h"
#include "gus/Gus.h"
#include "machine/Machine.h"
#include "machine/RamDisk.h"
#include "platform/MachineBinding.h"

namespace {

// Where the card may sit: every port detection scans, ports next to them, and none.
constexpr std::array<std::uint16_t, 10> kCardPorts = {0x210, 0x220, 0x230, 0x240, 0x250,
                                                      0x260, 0x200, 0x270, 0x215, 0x2A0};
constexpr std::array<std::uint32_t, 4> kMemorySizesKiB = {256, 512, 768, 1024};

bool DetectionCanReach(std::uint16_t port) { return port >= 0x210 && port <= 0x260 && port % 0x10 == 0; }

// The variable's value as detection keeps it: 20 characters, leading blanks gone.
std::string KeptValue(const std::string& value) {
    std::string kept = value.substr(0, gus::EnvironmentText::kCapacity);
    kept.erase(0, std::min(kept.find_first_not_of(' '), kept.size()));
    return kept;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FuzzInput input(data, size);
    const std::uint8_t placement = input.u8();
    const std::uint8_t memoryChoice = input.u8();
    const bool cardPresent = placement % (kCardPorts.size() + 1) != kCardPorts.size();
    const std::uint16_t cardPort = kCardPorts[placement % (kCardPorts.size() + 1) % kCardPorts.size()];
    const std::uint32_t memoryKiB = kMemorySizesKiB[memoryChoice % kMemorySizesKiB.size()];
    // Names match in any case; the top bit of the memory byte picks lower case.
    const std::string name = memoryChoice & 0x80 ? "ultrasnd" : "ULTRASND";
    const std::string value = input.text(64);

    machine::MachineConfig config;
    config.profile = machine::FindSpeedProfile("host");
    config.environment.emplace_back(name, value);
    config.cardPort = cardPresent ? std::optional<std::uint16_t>(cardPort) : std::nullopt;
    config.cardMemoryKiB = memoryKiB;
    machine::RamDisk disk;
    machine::Machine pc(config, disk, machine::MachineOutputs{});
    platform::MachineBinding binding(pc);

    gus::GusSetInitialState();
    gus::GusDetect();

    FUZZ_CHECK(gus::GusEnv.text() == KeptValue(value));
    const bool reachable = cardPresent && DetectionCanReach(cardPort);
    FUZZ_CHECK(gus::GusFound == reachable);
    if (reachable) {
        FUZZ_CHECK(gus::GusBase == cardPort);
        FUZZ_CHECK(gus::GusMemoryKB == memoryKiB);
        FUZZ_CHECK(gus::GusVoices == 16);
        FUZZ_CHECK(gus::FreqDivisor == 37);
        FUZZ_CHECK(gus::SelectedVoice == 0xFF);
    } else {
        // Nothing found: sizing and reset never ran.
        FUZZ_CHECK(gus::GusBase == 0);
        FUZZ_CHECK(gus::GusMemoryKB == 0);
        FUZZ_CHECK(gus::GusVoices == 0);
        FUZZ_CHECK(gus::FreqDivisor == 37);
    }
    return 0;
}

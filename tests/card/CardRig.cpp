#include "CardRig.h"

#include "platform/Ports.h"

namespace card_test {
namespace {

machine::MachineConfig CardConfig(std::uint32_t memoryKiB, std::optional<std::uint16_t> cardPort) {
    machine::MachineConfig config;
    config.profile = machine::FindSpeedProfile("host");
    config.cardPort = cardPort;
    config.cardMemoryKiB = memoryKiB;
    return config;
}

machine::MachineOutputs AudioOnly(machine::AudioSink& audio) {
    machine::MachineOutputs outputs;
    outputs.audio = &audio;
    return outputs;
}

}  // namespace

using platform::PortIn16;
using platform::PortIn8;
using platform::PortOut16;
using platform::PortOut8;

CardRig::CardRig(std::uint32_t memoryKiB, std::optional<std::uint16_t> cardPort)
    : machine_(CardConfig(memoryKiB, cardPort), disk_, AudioOnly(audio)), binding_(machine_) {}

void CardRig::select(std::uint8_t voice) { PortOut8(kBase + 0x102, voice); }

void CardRig::write8(std::uint8_t reg, std::uint8_t value) {
    PortOut8(kBase + 0x103, reg);
    PortOut8(kBase + 0x105, value);
}

void CardRig::write16(std::uint8_t reg, std::uint16_t value) {
    PortOut8(kBase + 0x103, reg);
    PortOut16(kBase + 0x104, value);
}

std::uint8_t CardRig::read8(std::uint8_t reg) {
    PortOut8(kBase + 0x103, reg);
    return PortIn8(kBase + 0x105);
}

std::uint16_t CardRig::read16(std::uint8_t reg) {
    PortOut8(kBase + 0x103, reg);
    return PortIn16(kBase + 0x104);
}

void CardRig::writeAddress(std::uint8_t highReg, std::uint32_t address, std::uint16_t fraction) {
    write16(highReg, static_cast<std::uint16_t>(address >> 7));
    write16(static_cast<std::uint8_t>(highReg + 1), static_cast<std::uint16_t>((address & 0x7F) << 9 | fraction));
}

std::uint32_t CardRig::readPosition() {
    const std::uint16_t high = read16(0x8A);
    const std::uint16_t low = read16(0x8B);
    return static_cast<std::uint32_t>(high & 0x1FFF) << 7 | low >> 9;
}

void CardRig::poke(std::uint32_t address, std::uint8_t value) {
    write16(0x43, static_cast<std::uint16_t>(address));
    write8(0x44, static_cast<std::uint8_t>(address >> 16));
    PortOut8(kBase + 0x107, value);
}

std::uint8_t CardRig::peek(std::uint32_t address) {
    write16(0x43, static_cast<std::uint16_t>(address));
    write8(0x44, static_cast<std::uint8_t>(address >> 16));
    return PortIn8(kBase + 0x107);
}

void CardRig::fill(std::uint32_t address, const std::vector<std::int8_t>& samples) {
    for (std::int8_t sample : samples) poke(address++, static_cast<std::uint8_t>(sample));
}

void CardRig::play(const VoiceSetup& setup) {
    select(setup.voice);
    writeAddress(0x0A, setup.current, setup.currentFraction);
    writeAddress(0x02, setup.loopStart);
    writeAddress(0x04, setup.loopEnd);
    write16(0x01, setup.frequency);
    write16(0x09, static_cast<std::uint16_t>(setup.volume << 4));
    write8(0x0C, setup.pan);
    write8(0x00, setup.mode);  // stop bits clear: the voice runs
}

const std::vector<machine::StereoSample>& CardRig::outputUntil(machine::MachineTime at) {
    advanceTo(at);
    machine_.catchUp();
    return audio.samples;
}

}  // namespace card_test

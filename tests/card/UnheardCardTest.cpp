// A card nobody listens to mixes nothing, yet its voices and ramps move
// exactly as a heard card's do: every register a port read shows agrees.
#include <gtest/gtest.h>

#include <functional>

#include "CardPorts.h"
#include "CardRig.h"
#include "machine/Gf1Card.h"

namespace card_test {
namespace {

using machine::Gf1Card;
using machine::MachineTime;

// Voices of every kind: a forward loop, a bidirectional loop with a looping
// ramp, a one-shot that stops, a backward 16-bit loop; then a change of the
// active voices, the output off and on, and a restart in the middle.
void Program(CardPorts& ports, MachineTime step) {
    ports.write8(0x4C, 3);
    ports.write8(0x0E, 0xC0 | 13);
    struct Voice {
        std::uint8_t control;
        std::uint32_t start, end, current;
        std::uint16_t frequency;
    };
    const Voice voices[] = {{0x08, 100, 5000, 100, 1024},
                            {0x18, 2000, 2600, 2100, 3000},
                            {0x00, 0, 30000, 10, 700},
                            {0x4C, 4000, 9000, 8000, 1500}};
    for (std::uint8_t v = 0; v < 4; ++v) {
        ports.selectVoice(v);
        ports.address(0x02, voices[v].start);
        ports.address(0x04, voices[v].end);
        ports.address(0x0A, voices[v].current);
        ports.write16(0x01, voices[v].frequency);
        ports.write16(0x09, 0xC00 << 4);
        ports.write8(0x00, voices[v].control);
    }
    ports.selectVoice(1);
    ports.write8(0x06, 0x45);  // a step of 5 every 8 ticks
    ports.write8(0x07, 0x20);
    ports.write8(0x08, 0xE0);
    ports.write8(0x0D, 0x18);  // looping both ways
    ports.at += step;
    ports.write8(0x0E, 0xC0 | 27);  // 28 voices: another rate
    ports.at += step;
    ports.write8(0x4C, 1);  // running, output off
    ports.at += step;
    ports.write8(0x4C, 3);
    ports.selectVoice(2);
    ports.address(0x0A, 20);  // the one-shot starts again
    ports.write8(0x00, 0x00);
}

// What a port read shows of each of the first four voices.
std::vector<std::uint16_t> VoiceState(CardPorts& ports) {
    std::vector<std::uint16_t> state;
    for (std::uint8_t v = 0; v < 4; ++v) {
        ports.selectVoice(v);
        for (std::uint8_t reg : {0x8A, 0x8B, 0x89}) state.push_back(ports.read16(reg));
        for (std::uint8_t reg : {0x80, 0x8D}) state.push_back(ports.read8(reg));
    }
    return state;
}

TEST(UnheardCard, VoicesAndRampsMoveAsInAHeardCard) {
    CollectedAudio heard;
    Gf1Card withSink(&heard, 1024), withoutSink(nullptr, 1024);
    CardPorts a{withSink}, b{withoutSink};
    for (CardPorts* ports : {&a, &b}) Program(*ports, machine::kSecond / 7);
    for (int i = 1; i <= 12; ++i) {
        const MachineTime at = a.at + static_cast<MachineTime>(i) * i * machine::kSecond / 50 + 13;
        for (CardPorts* ports : {&a, &b}) {
            ports->at = at;
            ports->card.catchUp(at);
        }
        EXPECT_EQ(VoiceState(a), VoiceState(b)) << "at " << at;
    }
    EXPECT_GT(heard.samples.size(), 10'000u) << "the heard card mixed";
}

}  // namespace
}  // namespace card_test

// The card's description of its voices, asked for again and again, is at
// every moment what a card asked only then gives: a card describes again
// only the voices that may have changed, and none that did may be missed.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "CardPorts.h"
#include "machine/Gf1Card.h"
#include "machine/MachineState.h"

namespace card_test {
namespace {

using machine::Gf1Card;
using machine::kSecond;
using machine::MachineTime;

struct Step {
    MachineTime at;
    std::function<void(CardPorts&)> change;
};

void Voice(CardPorts& ports, std::uint8_t voice, std::uint8_t control, std::uint32_t start, std::uint32_t end,
           std::uint16_t frequency) {
    ports.selectVoice(voice);
    ports.address(0x02, start);
    ports.address(0x04, end);
    ports.address(0x0A, start);
    ports.write16(0x01, frequency);
    ports.write16(0x09, 0xC00 << 4);
    ports.write8(0x00, control);
}

// Changes between descriptions of each kind: voices that stop on their own
// (a one-shot at its end, a ramp at its end), a change of the active voices
// (the pitch follows the rate), single register writes, a voice beyond the
// active ones, a reset that keeps the rate and a restart.
const std::vector<Step>& Steps() {
    static const std::vector<Step> steps = {
        {1000,
         [](CardPorts& p) {
             p.write8(0x4C, 3);
             p.write8(0x0E, 0xC0 | 13);
             Voice(p, 0, 0x08, 100, 9000, 1024);  // a forward loop
             Voice(p, 2, 0x00, 0, 2000, 900);     // a one-shot, over in about 0.1 s
             p.selectVoice(5);                    // a ramp alone, up to its end
             p.write8(0x06, 0x43);                // a step of 3 every 8 ticks: over in about 0.2 s
             p.write8(0x07, 0x10);
             p.write8(0x08, 0xE0);
             p.write8(0x0D, 0x00);
             p.selectVoice(30);  // beyond the active voices
             p.write8(0x0C, 3);
         }},
        {kSecond / 5 + 7, [](CardPorts& p) { p.write8(0x0E, 0xC0 | 27); }},
        {kSecond * 3 / 10 + 11,
         [](CardPorts& p) {
             p.selectVoice(7);
             p.write16(0x09, 0x800 << 4);
             p.selectVoice(3);
             p.write16(0x05, 0x1234);
             p.write8(0x0E, 0xC0 | 13);  // back to 14, so the reset keeps the rate
         }},
        {kSecond * 2 / 5 + 3,
         [](CardPorts& p) {
             p.write8(0x4C, 0);
             p.write8(0x4C, 3);
         }},
        {kSecond / 2 + 5, [](CardPorts& p) { Voice(p, 2, 0x00, 0, 2000, 900); }},
    };
    return steps;
}

machine::CardState DescribedOnceAt(MachineTime moment) {
    Gf1Card card(nullptr, 1024);
    CardPorts ports{card};
    for (const Step& step : Steps()) {
        if (step.at >= moment) break;
        ports.at = step.at;
        step.change(ports);
    }
    machine::CardState state;
    card.describeAt(moment, state);
    return state;
}

TEST(DescribedCard, DescribedEveryFrameIsAtEachMomentWhatACardDescribedOnlyThenGives) {
    Gf1Card card(nullptr, 1024);
    CardPorts ports{card};
    machine::CardState state;
    std::size_t next = 0;
    for (int frame = 0; frame < 45; ++frame) {
        const MachineTime moment = kSecond * frame / 70;
        for (; next < Steps().size() && Steps()[next].at < moment; ++next) {
            ports.at = Steps()[next].at;
            Steps()[next].change(ports);
        }
        card.describeAt(moment, state);
        const machine::CardState once = DescribedOnceAt(moment);
        SCOPED_TRACE("frame " + std::to_string(frame));
        ASSERT_EQ(state.activeVoices, once.activeVoices);
        ASSERT_EQ(state.mixingRateHz, once.mixingRateHz);
        for (std::size_t v = 0; v < state.voices.size(); ++v) ASSERT_TRUE(state.voices[v] == once.voices[v]) << v;
        if (frame % 5 == 0) {
            // Described into another state, every voice; the next frame's into the first again, too.
            machine::CardState elsewhere;
            card.describeAt(moment, elsewhere);
            for (std::size_t v = 0; v < elsewhere.voices.size(); ++v)
                ASSERT_TRUE(elsewhere.voices[v] == once.voices[v]) << "elsewhere " << v;
        }
    }
    // The program did what the cases need.
    EXPECT_FALSE(state.voices[2].running);
    EXPECT_TRUE(DescribedOnceAt(kSecond / 40).voices[2].running);
    EXPECT_FALSE(DescribedOnceAt(kSecond * 3 / 20).voices[2].running);
    EXPECT_EQ(DescribedOnceAt(kSecond / 10).voices[5].ramp, machine::RampState::Rising);
    EXPECT_EQ(DescribedOnceAt(kSecond * 7 / 20).voices[5].ramp, machine::RampState::Stopped);
}

}  // namespace
}  // namespace card_test

// The listener's mix: with voices left out of it, it is the mix of the others
// alone, sample for sample, in the card's blocks; the card's own mix is the
// same as a card's that nobody soloed, whichever way it mixes.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "CardPorts.h"
#include "CardRig.h"
#include "machine/Gf1Card.h"

namespace card_test {
namespace {

using machine::Gf1Card;
using machine::MachineTime;
using machine::StereoSample;

constexpr std::uint32_t kSampleBytes = 6000;
constexpr int kVoices = 3;

// Loud noise looped by those of three voices in `voices` (a bit each), panned
// apart at their own pitches: the three together often pass the 16-bit limits.
void Play(Gf1Card& card, std::uint32_t voices) {
    CardPorts ports{card};
    ports.write8(0x4C, 3);
    std::uint32_t noise = 12345;
    for (std::uint32_t a = 0; a < kSampleBytes; ++a) {
        noise = noise * 1103515245 + 12345;
        ports.write16(0x43, static_cast<std::uint16_t>(a));
        ports.write8(0x44, static_cast<std::uint8_t>(a >> 16));
        card.write8(0x107, static_cast<std::uint8_t>(noise >> 24), 0);
    }
    for (std::uint8_t voice = 0; voice < kVoices; ++voice) {
        if (!(voices >> voice & 1)) continue;
        ports.selectVoice(voice);
        ports.address(0x0A, 100u + voice * 300u);
        ports.address(0x02, 0);
        ports.address(0x04, kSampleBytes - 1);
        ports.write16(0x01, static_cast<std::uint16_t>(700 + 300 * voice));
        ports.write16(0x09, 0xFFF << 4);
        ports.write8(0x0C, static_cast<std::uint8_t>(voice * 7));
        ports.write8(0x00, 0x08);
    }
}

// The output of a card that plays only `voices`, up to `end`.
std::vector<StereoSample> OutputOf(std::uint32_t voices, MachineTime end) {
    CollectedAudio audio;
    Gf1Card card(&audio, 1024);
    Play(card, voices);
    card.catchUp(end);
    return audio.samples;
}

// How many samples at 14 voices the card mixes before `at`.
std::size_t SamplesBefore(MachineTime at) {
    std::size_t count = 0;
    while (SampleMoment(count, 14) < at) ++count;
    return count;
}

bool SameBlocks(const std::vector<MixedBlock>& a, const std::vector<MixedBlock>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].firstSampleTime != b[i].firstSampleTime || a[i].rateHz != b[i].rateHz || a[i].count != b[i].count)
            return false;
    return true;
}

std::vector<StereoSample> Stretch(const std::vector<StereoSample>& samples, std::size_t from, std::size_t to) {
    return {samples.begin() + static_cast<std::ptrdiff_t>(from), samples.begin() + static_cast<std::ptrdiff_t>(to)};
}

// Voice 1 alone, then voice 2 muted, then every voice again, each change in
// the middle of a block (between port accesses, with no catch-up between).
// The card mixes in its usual way, and a voice at a time while each voice's
// own output is kept for the inspector.
TEST(HeardVoices, TheListenerHearsOnlyTheVoicesLeftInAndTheCardsMixStaysTheSame) {
    constexpr MachineTime kSoloEnd = machine::kSecond / 10 + 12345, kMuteEnd = machine::kSecond / 5 + 777;
    constexpr MachineTime kEnd = machine::kSecond / 4;
    const std::vector<StereoSample> everyVoice = OutputOf(0b111, kEnd);
    const std::vector<StereoSample> voice1 = OutputOf(0b010, kEnd);
    const std::vector<StereoSample> voices01 = OutputOf(0b011, kEnd);
    ASSERT_NE(voices01, everyVoice);
    ASSERT_TRUE(std::any_of(everyVoice.begin(), everyVoice.end(), [](StereoSample s) { return s.left == 32767; }))
        << "the three voices never pass the limit together";
    for (const bool eachVoiceKept : {false, true}) {
        SCOPED_TRACE(eachVoiceKept ? "each voice's own output kept" : "mixed at once");
        CollectedAudio audio, heard;
        Gf1Card card(&audio, 1024, &heard);
        std::vector<StereoSample> kept;
        std::array<std::vector<StereoSample>, Gf1Card::kVoices> keptVoices;
        if (eachVoiceKept) {
            card.keepOutput(&kept);
            card.keepVoiceOutput(&keptVoices);
        }
        Play(card, 0b111);
        card.hearVoices(0b010);
        CardPorts ports{card};
        ports.at = kSoloEnd;
        ports.selectVoice(0);  // mixes up to the moment, within a block
        card.hearVoices(~std::uint32_t{0b100});
        ports.at = kMuteEnd;
        ports.selectVoice(0);
        card.hearVoices(Gf1Card::kEveryVoice);
        card.catchUp(kEnd);

        EXPECT_TRUE(audio.samples == everyVoice) << "the card's mix changed";
        EXPECT_TRUE(SameBlocks(heard.blocks, audio.blocks)) << "the listener's blocks are not the card's";
        const std::size_t soloEnd = SamplesBefore(kSoloEnd), muteEnd = SamplesBefore(kMuteEnd);
        ASSERT_EQ(heard.samples.size(), everyVoice.size());
        ASSERT_NE(soloEnd % Gf1Card::kBlockSamples, 0u);
        EXPECT_TRUE(Stretch(heard.samples, 0, soloEnd) == Stretch(voice1, 0, soloEnd)) << "voice 1 alone";
        EXPECT_TRUE(Stretch(heard.samples, soloEnd, muteEnd) == Stretch(voices01, soloEnd, muteEnd)) << "voice 2 muted";
        EXPECT_TRUE(Stretch(heard.samples, muteEnd, everyVoice.size()) ==
                    Stretch(everyVoice, muteEnd, everyVoice.size()))
            << "every voice again";
        if (eachVoiceKept) {
            EXPECT_TRUE(Stretch(keptVoices[1], 0, soloEnd) == Stretch(voice1, 0, soloEnd));
        }
    }
}

}  // namespace
}  // namespace card_test

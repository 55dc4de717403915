// The voices the listener hears: a solo, a second solo of the same voice,
// mutes on top of a solo, and what the title says of each.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "host/common/HeardVoices.h"

namespace {

using host::HeardVoices;

TEST(HeardVoices, SoloMuteAndEveryVoiceAgainAsTheTitleSaysThem) {
    struct Step {
        std::function<void(HeardVoices&)> act;
        std::uint32_t voices;
        std::string said;
    };
    const Step steps[] = {
        {[](HeardVoices& h) { h.solo(1); }, 0b10, "voice 1 alone"},
        {[](HeardVoices& h) { h.toggleMute(0); }, 0b11, "voices 0, 1 alone"},
        {[](HeardVoices& h) { h.solo(1); }, 0b10, "voice 1 alone"},
        {[](HeardVoices& h) { h.solo(1); }, HeardVoices::kEvery, ""},
        {[](HeardVoices& h) { h.toggleMute(3); }, ~0b1000u, "voice 3 muted"},
        {[](HeardVoices& h) { h.toggleMute(0); }, ~0b1001u, "voices 0, 3 muted"},
        {[](HeardVoices& h) { h.solo(31); }, 1u << 31, "voice 31 alone"},
        {[](HeardVoices& h) { h.toggleMute(31); }, 0, "every voice muted"},
        {[](HeardVoices& h) { h.hearEvery(); }, HeardVoices::kEvery, ""},
    };
    HeardVoices heard;
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        steps[i].act(heard);
        EXPECT_EQ(heard.voices(), steps[i].voices) << "step " << i;
        EXPECT_EQ(heard.describe(), steps[i].said) << "step " << i;
    }
}

}  // namespace

#pragma once
// Which of the card's voices the listener hears: every one, or those a person
// chose in the inspector, one voice alone (solo) or all but some (muted). It
// changes what a person hears only; the files keep the card's whole mix. The
// choice is the person's, not the run's: it holds across seeks and replays.

#include <bit>
#include <cstdint>
#include <string>

#include "machine/Gf1Card.h"

namespace host {

class HeardVoices {
public:
    static constexpr std::uint32_t kEvery = machine::Gf1Card::kEveryVoice;

    // Only `voice` is heard; soloing the voice heard alone hears every voice again.
    void solo(int voice) { voices_ = voices_ == Bit(voice) ? kEvery : Bit(voice); }
    // `voice` is left out, or heard again.
    void toggleMute(int voice) { voices_ ^= Bit(voice); }
    void hearEvery() { voices_ = kEvery; }

    // A bit per voice, voice 0 the lowest.
    std::uint32_t voices() const { return voices_; }
    bool every() const { return voices_ == kEvery; }
    bool heard(int voice) const { return (voices_ & Bit(voice)) != 0; }
    bool alone(int voice) const { return voices_ == Bit(voice); }
    // For a title bar: "voice 1 alone", "voices 0, 1 alone", "voice 1
    // muted", "voices 0, 3 muted" (whichever list is shorter), "every voice
    // muted"; empty while every voice is heard.
    std::string describe() const {
        if (every()) return "";
        if (voices_ == 0) return "every voice muted";
        const bool fewHeard = std::popcount(voices_) <= std::popcount(~voices_);
        const std::uint32_t named = fewHeard ? voices_ : ~voices_;
        std::string names;
        for (int voice = 0; voice < machine::Gf1Card::kVoices; ++voice)
            if (named & Bit(voice)) names += (names.empty() ? "" : ", ") + std::to_string(voice);
        return (std::has_single_bit(named) ? "voice " : "voices ") + names + (fewHeard ? " alone" : " muted");
    }

private:
    static constexpr std::uint32_t Bit(int voice) { return std::uint32_t{1} << (voice & 31); }

    std::uint32_t voices_ = kEvery;
};

}  // namespace host

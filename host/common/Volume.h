#pragma once
// The listener's volume: in steps of 3 dB below the card's own level, and a
// mute that keeps the level for when the sound comes back. It applies to what
// a person hears only; the files keep the card's output as it is.

#include <cmath>
#include <string>

namespace host {

class Volume {
public:
    static constexpr int kStepDb = 3;
    static constexpr int kLowestDb = -60;

    void toggleMute() { muted_ = !muted_; }
    void louder() { levelDb_ = levelDb_ + kStepDb > 0 ? 0 : levelDb_ + kStepDb; }
    void softer() { levelDb_ = levelDb_ - kStepDb < kLowestDb ? kLowestDb : levelDb_ - kStepDb; }
    // A slider's level: to the nearest step, within kLowestDb and the card's own level.
    void setLevelDb(int db) {
        const int step = (db < 0 ? db - kStepDb / 2 : db + kStepDb / 2) / kStepDb * kStepDb;
        levelDb_ = step > 0 ? 0 : step < kLowestDb ? kLowestDb : step;
    }

    bool muted() const { return muted_; }
    int levelDb() const { return levelDb_; }
    // The factor the samples are multiplied by.
    double gain() const { return muted_ ? 0.0 : std::pow(10.0, levelDb_ / 20.0); }
    // For a title bar: "muted", "volume -6 dB", or empty at the card's own level.
    std::string describe() const {
        if (muted_) return "muted";
        return levelDb_ == 0 ? "" : "volume " + std::to_string(levelDb_) + " dB";
    }

private:
    bool muted_ = false;
    int levelDb_ = 0;
};

}  // namespace host

#include "PacedMachine.h"

#include <cmath>
#include <numbers>

namespace window_test {

using machine::kMillisecond;
using machine::MachineTime;

namespace {

// The tone stands in for the card, so the machine has none of its own.
machine::MachineConfig WithoutCard() {
    machine::MachineConfig config;
    config.cardPort.reset();
    return config;
}

}  // namespace

PacedMachine::PacedMachine(host::Window* window, host::AudioDevice* audio, bool bySound)
    : audio_(audio),
      pacer_(window, audio),
      machine_(WithoutCard(), disk_, {window, audio, nullptr, false, nullptr, this}) {
    started_ = std::chrono::steady_clock::now();
    pacer_.attach(machine_, 0, bySound);
}

void PacedMachine::run(MachineTime duration, const std::function<void()>& eachMillisecond) {
    const MachineTime end = machine_.now() + duration;
    MachineTime nextCall = machine_.now() + kMillisecond;
    while (machine_.now() < end) {
        machine_.advance(machine::kMicrosecond);
        if (machine_.now() < nextCall) continue;
        nextCall += kMillisecond;
        if (eachMillisecond) eachMillisecond();
    }
}

double PacedMachine::aheadMs() const {
    const std::chrono::duration<double, std::milli> wall = std::chrono::steady_clock::now() - started_;
    return static_cast<double>(machine_.now()) / static_cast<double>(kMillisecond) - wall.count();
}

void PacedMachine::clockAdvanced(MachineTime now) {
    // The card catches up before the pacer looks, as the machine's catch-up would make it.
    if (now >= nextMix_) mixTone(now);
    pacer_.clockAdvanced(now);
}

void PacedMachine::mixTone(MachineTime now) {
    nextMix_ = now + kMillisecond;
    if (!audio_ || now <= toneStart_) return;
    const auto due = static_cast<std::uint64_t>(static_cast<double>(now - toneStart_) * kCardRate / 1e9);
    mixed_.clear();
    for (std::uint64_t i = toneSamples_; i < due; ++i) {
        const auto level = static_cast<std::int16_t>(8000 * std::sin(2 * std::numbers::pi * 440.0 * i / kCardRate));
        mixed_.push_back({level, level});
    }
    const MachineTime first =
        toneStart_ + static_cast<MachineTime>(static_cast<double>(toneSamples_) * 1e9 / kCardRate);
    audio_->audioMixed(first, kCardRate, mixed_);
    toneSamples_ = due;
}

}  // namespace window_test

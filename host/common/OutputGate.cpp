#include "host/common/OutputGate.h"

#include <cmath>
#include <vector>

#include "machine/VgaDisplay.h"

namespace host {

void OutputGate::openAtFrame(std::uint64_t first) {
    firstFrame_ = first;
    opening_ = machine::VgaDisplay::FrameMoment(first);
}

void OutputGate::frameScannedOut(const machine::ScannedFrame& frame) {
    if (!passes(frame.start)) return;
    machine::ScannedFrame passed = frame;
    // The sinks never saw the frame before the first they are given.
    if (frame.number == firstFrame_) passed.sameAsPrevious = false;
    if (shift_ == Shift::ToOpening) {
        passed.number -= firstFrame_;
        passed.start -= opening_;
    }
    frames_.frameScannedOut(passed);
}

void OutputGate::audioMixed(machine::MachineTime firstSampleTime, double sampleRateHz,
                            std::span<const machine::StereoSample> samples) {
    if (opening_ == kNever || samples.empty()) return;
    // A block the card mixed lazily may begin before the opening: its samples
    // from the opening on pass.
    std::size_t skipped = 0;
    if (firstSampleTime < opening_) {
        const double late = static_cast<double>(opening_ - firstSampleTime) * sampleRateHz / machine::kSecond;
        skipped = static_cast<std::size_t>(std::ceil(late));
        if (skipped >= samples.size()) return;
        firstSampleTime += static_cast<machine::MachineTime>(
            std::llround(static_cast<double>(skipped) * machine::kSecond / sampleRateHz));
        if (firstSampleTime < opening_) firstSampleTime = opening_;
    }
    audio_.audioMixed(shifted(firstSampleTime), sampleRateHz, samples.subspan(skipped));
}

void OutputGate::portAccessed(machine::MachineTime t, machine::PortAccess access, std::uint16_t port,
                              std::uint16_t value) {
    if (passes(t)) trace_.portAccessed(shifted(t), access, port, value);
}

void OutputGate::graphicsCalled(machine::MachineTime t, std::string_view call) {
    if (passes(t)) trace_.graphicsCalled(shifted(t), call);
}

void OutputGate::waited(machine::MachineTime t, std::uint16_t milliseconds) {
    if (passes(t)) trace_.waited(shifted(t), milliseconds);
}

void OutputGate::exited(machine::MachineTime t, int code) {
    if (passes(t)) trace_.exited(shifted(t), code);
}

void OutputGate::stateAt(const machine::MachineState& state) {
    if (!passes(state.time)) return;
    // Most states need no shift: a gate open from the first frame, or none
    // to shift, and every write made since the opening.
    const bool whole = state.display.writes.empty() || passes(state.display.writes.front().at);
    if (shift_ == Shift::No || (firstFrame_ == 0 && whole)) return states_.stateAt(state);
    shiftedState_ = state;
    shiftedState_.frame -= firstFrame_;
    std::vector<machine::PaletteWrite>& writes = shiftedState_.display.writes;
    std::erase_if(writes, [this](const machine::PaletteWrite& write) { return !passes(write.at); });
    states_.stateAt(shiftedState_);
}

void OutputGate::ended(machine::MachineTime end, const std::vector<machine::PaletteWrite>& writesAfter) {
    if (opening_ == kNever || end < opening_) return;
    passedWrites_ = writesAfter;
    std::erase_if(passedWrites_, [this](const machine::PaletteWrite& write) { return !passes(write.at); });
    states_.ended(end, passedWrites_);
}

}  // namespace host

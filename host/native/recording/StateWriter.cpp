#include "host/native/recording/StateWriter.h"

#include <utility>

namespace host {
namespace {

// The parts of `from` a line shows, copied into the storage `into` has.
void Keep(const machine::MachineState& from, machine::MachineState& into) {
    into.machine = from.machine;
    into.frame = from.frame;
    into.time = from.time;
    into.takenAt = from.takenAt;
    into.display.entries = from.display.entries;
    into.display.colours = from.display.colours;
    into.display.writes.assign(from.display.writes.begin(), from.display.writes.end());
    into.display.graphicsCalls = from.display.graphicsCalls;
    if (!from.card) {
        into.card.reset();
        return;
    }
    machine::CardState& card = into.card ? *into.card : into.card.emplace();
    card.activeVoices = from.card->activeVoices;
    card.mixingRateHz = from.card->mixingRateHz;
    card.voices = from.card->voices;
    card.portAccesses = from.card->portAccesses;
}

void Keep(std::optional<std::string_view> from, std::optional<std::string>& into) {
    if (!from)
        into.reset();
    else if (into)
        into->assign(*from);
    else
        into.emplace(*from);
}

}  // namespace

StateWriter::StateWriter(std::unique_ptr<OutputFile> file)
    : file_(std::move(file)), compression_(CompressionFor(file_->path())) {
    lines_.reserve(kLinesAtOnce + kLineRoom);
    for (Batch* batch : {&filling_, &handed_}) batch->frames.resize(kFramesAtOnce);
}

void StateWriter::stateAt(const machine::MachineState& state) {
    if (!headerMade_) {
        FrameStateJson::appendHeader(filling_.header, &state);
        headerMade_ = true;
    }
    KeptFrame& kept = filling_.frames[filling_.count++];
    Keep(state, kept.state);
    const ProgramAtFrame program = program_ ? program_->now() : ProgramAtFrame{};
    Keep(program.scene, kept.scene);
    Keep(program.lastCall, kept.lastCall);
    if (filling_.count == filling_.frames.size()) handOver();
}

void StateWriter::ended(machine::MachineTime end, const std::vector<machine::PaletteWrite>& writesAfter) {
    filling_.end = end;
    filling_.writesAfter = writesAfter;
}

void StateWriter::finish() {
    // A file that covers no frame still says what it is.
    if (!headerMade_) FrameStateJson::appendHeader(filling_.header, nullptr);
    headerMade_ = true;
    filling_.last = true;
    handOver();
    thread_.wait();
    file_->flush();
    file_->cutBackToLastWholeWrite();
    file_->commit();
}

void StateWriter::handOver() {
    thread_.wait();
    std::swap(filling_, handed_);
    filling_.header.clear();
    filling_.count = 0;
    filling_.end.reset();
    thread_.start();
}

void StateWriter::writeBatch() {
    lines_ += handed_.header;
    for (std::size_t f = 0; f < handed_.count; ++f) {
        const KeptFrame& frame = handed_.frames[f];
        json_.append(lines_, frame.state, {.scene = frame.scene, .lastCall = frame.lastCall});
        // Whole lines only, so a write that went through whole ends on a line end.
        if (lines_.size() >= kLinesAtOnce) writeLines();
    }
    if (handed_.end) FrameStateJson::appendEnd(lines_, *handed_.end, handed_.writesAfter);
    if (!handed_.last) return;
    if (!lines_.empty()) writeLines();
    if (compression_) {
        compressed_.clear();
        compression_->finish(compressed_);
        file_->writeOut(compressed_);
    }
}

void StateWriter::writeLines() {
    if (compression_) {
        compressed_.clear();
        compression_->compress(lines_, compressed_);
        file_->writeOut(compressed_);
    } else {
        file_->writeOut(lines_);
    }
    lines_.clear();
}

}  // namespace host

#include "host/native/recording/StateWriter.h"

#include <utility>

namespace host {
namespace {

// The parts of `from` a frame's line shows, copied into the storage `into` has.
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
    for (Batch& batch : batches_) batch.frames.resize(kFramesAtOnce);
}

void StateWriter::stateAt(const machine::MachineState& state) {
    Batch& batch = filling();
    if (!headerMade_) {
        FrameStateJson::appendHeader(batch.header, &state);
        headerMade_ = true;
    }
    KeptFrame& kept = batch.frames[batch.count++];
    Keep(state, kept.state);
    const ProgramAtFrame program = program_ ? program_->now() : ProgramAtFrame{};
    Keep(program.scene, kept.scene);
    Keep(program.lastCall, kept.lastCall);
    if (batch.count == batch.frames.size()) handOver();
}

void StateWriter::ended(machine::MachineTime end, const std::vector<machine::PaletteWrite>& writesAfter) {
    Batch& batch = filling();
    if (!headerMade_) {
        FrameStateJson::appendHeader(batch.header, nullptr);
        headerMade_ = true;
    }
    batch.end = end;
    batch.writesAfter = writesAfter;
}

void StateWriter::finish() {
    // A file that covers no frame still says what it is.
    if (!headerMade_) FrameStateJson::appendHeader(filling().header, nullptr);
    headerMade_ = true;
    filling().last = true;
    handOver();
    thread_.finish();
    file_->flush();
    file_->cutBackToLastWholeWrite();
    file_->commit();
}

void StateWriter::handOver() {
    thread_.queue();
    // The thread is done with the batch to fill next.
    Batch& next = filling();
    next.header.clear();
    next.count = 0;
    next.end.reset();
}

void StateWriter::writeBatch(std::uint64_t number) {
    const Batch& batch = batches_[number % kBatches];
    lines_ += batch.header;
    for (std::size_t f = 0; f < batch.count; ++f) {
        const KeptFrame& frame = batch.frames[f];
        json_.append(lines_, frame.state, {.scene = frame.scene, .lastCall = frame.lastCall});
        // Whole lines only, so a write that went through whole ends on a line end.
        if (lines_.size() >= kLinesAtOnce) writeLines();
    }
    if (batch.end) FrameStateJson::appendEnd(lines_, *batch.end, batch.writesAfter);
    if (!batch.last) return;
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

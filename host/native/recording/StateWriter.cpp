#include "host/native/recording/StateWriter.h"

#include <utility>

namespace host {

StateWriter::StateWriter(std::unique_ptr<OutputFile> file)
    : file_(std::move(file)), compression_(CompressionFor(file_->path())) {
    for (Block& block : blocks_) block.lines.reserve(kLinesAtOnce + kLineRoom);
}

void StateWriter::stateAt(const machine::MachineState& state) {
    std::string& lines = filling().lines;
    if (!headerWritten_) {
        FrameStateJson::appendHeader(lines, &state);
        headerWritten_ = true;
    }
    json_.append(lines, state, program_ ? program_->now() : ProgramAtFrame{});
    // Whole lines only, so a write that went through whole ends on a line end.
    if (lines.size() >= kLinesAtOnce) handOver();
}

void StateWriter::ended(machine::MachineTime end, const std::vector<machine::PaletteWrite>& writesAfter) {
    if (!headerWritten_) {
        FrameStateJson::appendHeader(filling().lines, nullptr);
        headerWritten_ = true;
    }
    FrameStateJson::appendEnd(filling().lines, end, writesAfter);
}

void StateWriter::finish() {
    // A file that covers no frame still says what it is.
    if (!headerWritten_) FrameStateJson::appendHeader(filling().lines, nullptr);
    headerWritten_ = true;
    filling().last = true;
    handOver();
    thread_.finish();
    file_->flush();
    file_->cutBackToLastWholeWrite();
    file_->commit();
}

void StateWriter::handOver() {
    thread_.queue();
    filling().lines.clear();  // written out: the thread is done with it
}

void StateWriter::writeBlock(std::uint64_t number) {
    const Block& block = blocks_[number % kBlocks];
    if (!compression_) {
        if (!block.lines.empty()) file_->writeOut(block.lines);
        return;
    }
    compressed_.clear();
    if (!block.lines.empty()) compression_->compress(block.lines, compressed_);
    if (block.last) compression_->finish(compressed_);
    file_->writeOut(compressed_);
}

}  // namespace host

#include "host/native/recording/StateWriter.h"

namespace host {

StateWriter::StateWriter(std::unique_ptr<OutputFile> file)
    : file_(std::move(file)), blocks_(*file_, CompressionFor(file_->path()), kLinesAtOnce + kLineRoom) {
    lines_.reserve(kLinesAtOnce + kLineRoom);
}

void StateWriter::stateAt(const machine::MachineState& state) {
    if (!headerWritten_) {
        FrameStateJson::appendHeader(lines_, &state);
        headerWritten_ = true;
    }
    json_.append(lines_, state, program_ ? program_->now() : ProgramAtFrame{});
    // Whole lines only, so a write that went through whole ends on a line end.
    if (lines_.size() >= kLinesAtOnce) blocks_.write(lines_);
}

void StateWriter::ended(machine::MachineTime end, const std::vector<machine::PaletteWrite>& writesAfter) {
    if (!headerWritten_) {
        FrameStateJson::appendHeader(lines_, nullptr);
        headerWritten_ = true;
    }
    FrameStateJson::appendEnd(lines_, end, writesAfter);
}

void StateWriter::finish() {
    // A file that covers no frame still says what it is.
    if (!headerWritten_) FrameStateJson::appendHeader(lines_, nullptr);
    headerWritten_ = true;
    if (!lines_.empty()) blocks_.write(lines_);
    blocks_.finish();
    file_->flush();
    file_->cutBackToLastWholeWrite();
    file_->commit();
}

}  // namespace host

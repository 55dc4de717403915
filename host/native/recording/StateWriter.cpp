#include "host/native/recording/StateWriter.h"

#include "host/common/FrameStateJson.h"

namespace host {

StateWriter::StateWriter(std::unique_ptr<OutputFile> file) : file_(std::move(file)) {
    lines_.reserve(kLinesAtOnce + kLineRoom);
}

void StateWriter::stateAt(const machine::MachineState& state) {
    json_.append(lines_, state, program_ ? program_->now() : ProgramAtFrame{});
    if (lines_.size() >= kLinesAtOnce) writeLines();
}

void StateWriter::writeLines() {
    // Whole lines only, so a write that went through whole ends on a line end.
    file_->writeOut(lines_);
    lines_.clear();
}

void StateWriter::finish() {
    if (!lines_.empty()) writeLines();
    file_->flush();
    file_->cutBackToLastWholeWrite();
    file_->commit();
}

}  // namespace host

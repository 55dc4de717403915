#include "host/native/recording/StateWriter.h"

#include "host/common/FrameStateJson.h"

namespace host {

void StateWriter::stateAt(const machine::MachineState& state) {
    line_.clear();
    json_.append(line_, state, program_ ? program_->now() : ProgramAtFrame{});
    // A line goes into the buffer whole, so a write that went through whole ends on a line end.
    file_->write(line_);
}

void StateWriter::finish() {
    file_->flush();
    file_->cutBackToLastWholeWrite();
    file_->commit();
}

}  // namespace host

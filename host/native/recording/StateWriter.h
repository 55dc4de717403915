#pragma once
// The state file: one JSON line a frame (JSON Lines), as FrameStateJson
// writes it and the README's "State file" section documents it.

#include <memory>
#include <string>

#include "host/common/FrameStateJson.h"
#include "host/common/ProgramWatch.h"
#include "host/native/files/OutputFile.h"
#include "machine/MachineState.h"

namespace host {

class StateWriter final : public machine::StateSink {
public:
    explicit StateWriter(std::unique_ptr<OutputFile> file) : file_(std::move(file)) {}
    // Where the program's part of each line comes from; until then it is null.
    void takeProgramFrom(const ProgramWatch& program) { program_ = &program; }
    // Writes out what is left and puts the file in place; after a failed
    // write it keeps only whole lines.
    void finish();

    void stateAt(const machine::MachineState& state) override;

private:
    std::unique_ptr<OutputFile> file_;
    const ProgramWatch* program_ = nullptr;
    FrameStateJson json_;
    std::string line_;  // reused: a line allocates nothing once the first has been written
};

}  // namespace host

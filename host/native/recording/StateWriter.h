#pragma once
// The state file: a header line, one JSON line a frame and a line for the
// run's end (JSON Lines), as FrameStateJson writes them and the README's
// "State file" section documents them; FILE.zst and FILE.gz compressed.

#include <memory>
#include <string>
#include <vector>

#include "host/common/FrameStateJson.h"
#include "host/common/ProgramWatch.h"
#include "host/native/outputs/OutputFile.h"
#include "host/native/recording/BlockWriter.h"
#include "machine/MachineState.h"

namespace host {

class StateWriter final : public machine::StateSink {
public:
    explicit StateWriter(std::unique_ptr<OutputFile> file);
    // Where the program's part of each line comes from; until then it is null.
    void takeProgramFrom(const ProgramWatch& program) { program_ = &program; }
    // Writes out what is left and puts the file in place; after a failed
    // write it keeps only whole lines.
    void finish();

    void stateAt(const machine::MachineState& state) override;
    void ended(machine::MachineTime end, const std::vector<machine::PaletteWrite>& writesAfter) override;

private:
    // Lines are handed to the writer's thread once they make this many
    // bytes: few writes, and on a full disk all lines are kept but the last
    // quarter megabyte's.
    static constexpr std::size_t kLinesAtOnce = 256 * 1024;
    // Room kept beyond that for the line that passes it (a line is about
    // 0.7 KB, a whole one 9 KB; one that does not fit only makes the text grow).
    static constexpr std::size_t kLineRoom = 64 * 1024;

    std::unique_ptr<OutputFile> file_;
    const ProgramWatch* program_ = nullptr;
    FrameStateJson json_;
    bool headerWritten_ = false;
    // Lines not yet handed to the writer, which takes them without copying them.
    std::string lines_;
    BlockWriter blocks_;  // after the file, which it writes until finished
};

}  // namespace host

#pragma once
// The state file: a header line, one JSON line a frame and a line for the
// run's end (JSON Lines), as FrameStateJson writes them and the README's
// "State file" section documents them; FILE.zst and FILE.gz compressed.
//
// The run formats the lines; a thread of the writer's own compresses them
// and writes them out, a block at a time, so that neither the compressor nor
// a busy disk holds up the run on a machine with a core to spare.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/common/FrameStateJson.h"
#include "host/common/ProgramWatch.h"
#include "host/native/outputs/OutputFile.h"
#include "host/native/recording/PngFrameWriter.h"
#include "host/native/recording/StateCompression.h"
#include "host/native/recording/WorkThread.h"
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
    // A block of whole lines, and whether the file ends with it.
    struct Block {
        std::string lines;
        bool last = false;
    };
    // Lines are handed to the thread once they make this many bytes, and
    // this many blocks (the one being filled among them) take turns. Few
    // handovers, each waking the thread on another core and writing to the
    // system: at 64 kB a block the thread took twice the CPU time. Little
    // memory, each page a fault when first written: two blocks took less CPU
    // time than four, and the thread writes one out sooner than the run
    // fills the other. On a full disk all lines are kept but the last
    // block's. Room is kept beyond a block for the line that passes it (a
    // line is about 0.7 KB, a whole one 9 KB; one that does not fit only
    // makes the text grow).
    static constexpr std::size_t kLinesAtOnce = 256 * 1024;
    static constexpr std::size_t kLineRoom = 16 * 1024;
    static constexpr std::size_t kBlocks = 2;

    Block& filling() { return blocks_[thread_.next() % kBlocks]; }
    void handOver();
    // On the thread: block `number` compressed as the file asks and written out.
    void writeBlock(std::uint64_t number);

    std::unique_ptr<OutputFile> file_;
    std::unique_ptr<StateCompression> compression_;  // none for a plain file
    const ProgramWatch* program_ = nullptr;
    FrameStateJson json_;
    bool headerWritten_ = false;
    // The one the run fills, then those handed to the thread, by number;
    // the file takes a plain file's lines without copying them.
    std::array<Block, kBlocks> blocks_;
    std::string compressed_;  // the thread's
    // Last, so it stops before the rest goes. A thread of its own only with
    // another core to run on: on one it would only take turns with the run.
    WorkThread thread_{"plomf-state", kBlocks, UsableCores() > 1, [this](std::uint64_t number) { writeBlock(number); }};
};

}  // namespace host

#pragma once
// The state file: a header line, one JSON line a frame and a line for the
// run's end (JSON Lines), as FrameStateJson writes them and the README's
// "State file" section documents them; FILE.zst and FILE.gz compressed.
//
// The run only keeps what each frame's line needs (the card's output and
// the whole DAC, which the header alone gives, left out); a thread of the
// writer's own formats the lines, compresses them and writes them out, a
// batch of frames at a time, so that a machine with a core to spare runs
// at nearly its pace without the file.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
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
    // A frame's state as its line needs it, in storage that later batches reuse.
    struct KeptFrame {
        machine::MachineState state;
        std::optional<std::string> scene;
        std::optional<std::string> lastCall;
    };
    struct Batch {
        std::string header;  // the header line, in the first batch
        std::vector<KeptFrame> frames;
        std::size_t count = 0;  // the frames in use
        std::optional<machine::MachineTime> end;
        std::vector<machine::PaletteWrite> writesAfter;
        bool last = false;  // the file ends with it
    };
    // Frames handed to the thread at once (half a second: few handovers,
    // each waking the thread), and the batches that may wait for it, so a
    // slow write to a busy disk holds the run up only once they are all
    // queued. Some 80 kB a batch, so they stay in the cores' caches.
    static constexpr std::size_t kFramesAtOnce = 30;
    static constexpr std::size_t kBatches = 4;
    // The thread writes lines out once they make this many bytes: on a full
    // disk all lines are kept but the last block's. Room is kept beyond
    // that for the line that passes it (a line is about 0.7 KB, a whole one
    // 9 KB; one that does not fit only makes the text grow).
    static constexpr std::size_t kLinesAtOnce = 64 * 1024;
    static constexpr std::size_t kLineRoom = 16 * 1024;

    Batch& filling() { return batches_[thread_.next() % kBatches]; }
    void handOver();
    // On the thread: batch `number`'s lines, written out a block at a time.
    void writeBatch(std::uint64_t number);
    void writeLines();

    std::unique_ptr<OutputFile> file_;
    std::unique_ptr<StateCompression> compression_;  // none for a plain file
    const ProgramWatch* program_ = nullptr;
    bool headerMade_ = false;
    // The one the run fills, then those handed to the thread, by number.
    std::array<Batch, kBatches> batches_;
    // The thread's: the lines not yet written out (the file takes a plain
    // file's lines without copying them) and their compressed form.
    FrameStateJson json_;
    std::string lines_;
    std::string compressed_;
    // Last, so it stops before the rest goes. A thread of its own only with
    // another core to run on: on one it would only take turns with the run.
    WorkThread thread_{"plomf-state", kBatches, UsableCores() > 1,
                       [this](std::uint64_t number) { writeBatch(number); }};
};

}  // namespace host

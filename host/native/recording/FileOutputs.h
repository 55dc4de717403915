#pragma once
// The files a run writes, as the options ask: PNG frames, the storyboard, the
// trace, the frame states, the WAV and the video recording. All are created (under their
// partial names, see PartialOutput) before the intro starts, so a path that
// cannot be written shows at once and nothing that was there is touched;
// finish() completes them and puts them in place. Outputs never finished are
// removed, leaving what was there before.

#include <memory>

#include "host/common/SinkFanOut.h"
#include "host/native/files/OutputFailure.h"
#include "host/native/files/PartialOutput.h"
#include "host/native/recording/FrameFolder.h"
#include "host/native/recording/OutputFileNames.h"
#include "host/native/recording/PngFrameWriter.h"
#include "host/native/recording/StateWriter.h"
#include "host/native/recording/Storyboard.h"
#include "host/native/recording/TraceWriter.h"
#include "host/native/recording/VideoRecording.h"
#include "host/native/recording/WavWriter.h"

namespace host {

class FileOutputs {
public:
    // Creates the outputs; false (its one-line message written) when one cannot be created.
    bool create(const OutputFileNames& wanted, OutputFailure& failure);
    // Creates the video recording at `path`, an .mp4 at `mp4Scale` times the
    // display's size; false (its one-line message written) when it cannot be.
    bool record(const std::filesystem::path& path, int mp4Scale, OutputFailure& failure);
    // Puts each output on the lists of sinks it listens to; the state file
    // takes the program's part of its lines from `program`.
    void connect(FrameFanOut& frames, AudioFanOut& audio, TraceFanOut& trace, StateFanOut& states,
                 const ProgramWatch& program);
    // Whether port and graphics events must be formatted (for the trace, or
    // the state file's last call).
    bool tracesCalls() const { return trace_ || states_; }
    // Completes every output at the end of the run, at machine time `end`.
    void finish(machine::MachineTime end);
    // What the run wrote, for the last line of a run on a terminal, e.g.
    // "intro.mp4 (47.1 s, 1280x960), trace.txt"; complete after finish(),
    // empty when nothing was written or writing failed.
    std::string summary() const { return failure_ && failure_->happened() ? std::string() : summary_; }

private:
    OutputFailure* failure_ = nullptr;
    std::unique_ptr<FrameFolder> frameFolder_;
    std::unique_ptr<PartialOutput> recording_;

    void noteWritten(const std::filesystem::path& path) { summary_ += (summary_.empty() ? "" : ", ") + path.string(); }

    std::string summary_;
    std::filesystem::path recordingPath_;
    std::unique_ptr<PngFrameWriter> frames_;
    std::unique_ptr<Storyboard> storyboard_;
    std::unique_ptr<TraceWriter> trace_;
    std::unique_ptr<StateWriter> states_;
    std::unique_ptr<WavWriter> wav_;
    std::unique_ptr<VideoRecording> recorder_;
};

}  // namespace host

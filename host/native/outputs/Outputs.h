#pragma once
// The files a run writes, as the options ask: PNG frames, the storyboard, the
// trace, the frame states, the WAV and the video recording, opened in one
// place. Open() checks them against each other and the program's own files
// (OutputClashes), then creates every one (under its partial name, see
// PartialOutput) before the intro starts, so a path that cannot be written
// shows at once and nothing that was there is touched; finish() completes
// them and puts them in place. Outputs never finished are removed, leaving
// what was there before.

#include <memory>

#include "host/common/ProgramWatch.h"
#include "host/common/SinkFanOut.h"
#include "host/native/files/HostDrive.h"
#include "host/native/outputs/FrameFolder.h"
#include "host/native/outputs/OutputFailure.h"
#include "host/native/outputs/OutputFileNames.h"
#include "host/native/outputs/PartialOutput.h"
#include "host/native/recording/PngFrameWriter.h"
#include "host/native/recording/StateWriter.h"
#include "host/native/recording/Storyboard.h"
#include "host/native/recording/TraceWriter.h"
#include "host/native/recording/VideoRecording.h"
#include "host/native/recording/WavWriter.h"

namespace host {

class Outputs {
public:
    // The outputs `names` asks for, none of them on a file the program reads
    // from `programDrive`; null, with its one-line message written and
    // `exitCode` set (kExitUsage for a clash, kExitCannotCreate for an
    // output that cannot be created), when they cannot all be had. Throws
    // std::system_error when the system refuses a thread.
    static std::unique_ptr<Outputs> Open(const OutputFileNames& names, const HostDrive& programDrive, int& exitCode);
    ~Outputs();
    Outputs(const Outputs&) = delete;
    Outputs& operator=(const Outputs&) = delete;

    // Puts each output on the lists of sinks it listens to; the state file
    // takes the program's part of its lines from `program`.
    void connect(FrameFanOut& frames, AudioFanOut& audio, TraceFanOut& trace, StateFanOut& states,
                 const ProgramWatch& program);
    // Whether port and graphics events must be formatted (for the trace, or
    // the state file's last call).
    bool tracesCalls() const { return trace_ || states_; }
    // Whether port accesses must be told too: only the trace file shows them.
    bool tracesPorts() const { return trace_ != nullptr; }
    // Completes every output at the end of the run, at machine time `end`.
    void finish(machine::MachineTime end);
    // Whether an output goes to standard output, which then takes no other text.
    bool carriesStandardOutput() const { return carriesStandardOutput_; }
    // Whether writing any output failed (each failure named on standard error).
    bool failed() const { return failure_.happened(); }
    // What the run wrote, for the last line of a run on a terminal, e.g.
    // "plomf.mp4 (47.1 s, 1280x960), trace.txt"; complete after finish(),
    // empty when nothing was written or writing failed.
    std::string summary() const { return failed() ? std::string() : summary_; }

private:
    Outputs() = default;
    bool create(const OutputFileNames& wanted);
    bool record(const std::filesystem::path& path, int mp4Scale, const Look& look);
    void noteWritten(const std::filesystem::path& path) { summary_ += (summary_.empty() ? "" : ", ") + path.string(); }

    OutputFailure failure_;
    std::unique_ptr<FrameFolder> frameFolder_;
    std::unique_ptr<PartialOutput> recording_;
    std::string summary_;
    bool carriesStandardOutput_ = false;
    std::filesystem::path recordingPath_;
    std::unique_ptr<PngFrameWriter> frames_;
    std::unique_ptr<Storyboard> storyboard_;
    std::unique_ptr<TraceWriter> trace_;
    std::unique_ptr<StateWriter> states_;
    std::unique_ptr<WavWriter> wav_;
    std::unique_ptr<VideoRecording> recorder_;
};

}  // namespace host

#pragma once
// The run's files behind one gate: a run started at a later moment writes
// them from the first frame at or after it on, timed from there, as if the
// run had begun at that frame. The program's part of the state file is
// learnt before the gate, from the run's every graphics call.

#include "host/common/OutputGate.h"
#include "host/common/ProgramWatch.h"
#include "host/common/SinkFanOut.h"
#include "host/native/outputs/Outputs.h"

namespace host {

class GatedFiles {
public:
    explicit GatedFiles(Outputs& files) : files_(files) { files.connect(frames_, audio_, trace_, states_, program_); }
    GatedFiles(const GatedFiles&) = delete;
    GatedFiles& operator=(const GatedFiles&) = delete;

    // Puts the gate on the lists of the sinks the files listen to.
    void connectTo(FrameFanOut& frames, AudioFanOut& audio, TraceFanOut& trace, StateFanOut& states) {
        if (!frames_.empty()) frames.add(gate_);
        if (!audio_.empty()) audio.add(gate_);
        if (!trace_.empty()) trace.add(gate_);
        if (!states_.empty()) {
            trace.add(program_);
            states.add(gate_);
        }
    }
    OutputGate& gate() { return gate_; }
    // Whether port and graphics events must be formatted for the trace.
    bool tracesCalls() const { return files_.tracesCalls(); }
    bool tracesPorts() const { return files_.tracesPorts(); }
    // What the run wrote, for its last line on a terminal (Outputs::summary).
    std::string summary() const { return files_.summary(); }
    // Completes the files at machine time `end` of the run.
    void finish(machine::MachineTime end) {
        files_.finish(gate_.open() && end > gate_.opening() ? gate_.shifted(end) : 0);
    }

private:
    Outputs& files_;
    FrameFanOut frames_;
    AudioFanOut audio_;
    TraceFanOut trace_;
    StateFanOut states_;
    ProgramWatch program_;
    OutputGate gate_{frames_, audio_, trace_, states_, OutputGate::Shift::ToOpening};
};

}  // namespace host

#pragma once
// A real sound server for tests of what a listener hears: PulseAudio in user
// mode with one null sink, in a private runtime folder, so nothing of the
// machine's own sound setup is touched. Programs started afterwards play to
// it (PULSE_SERVER and SDL's driver are set in this process's environment);
// the sink's monitor is recorded as raw 16-bit stereo with parec.

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace sound_test {

class SoundServer {
public:
    // A sink playing at `sinkRateHz`; running() tells whether it came up, and why not.
    explicit SoundServer(int sinkRateHz = 48000);
    ~SoundServer();
    SoundServer(const SoundServer&) = delete;
    SoundServer& operator=(const SoundServer&) = delete;

    bool running() const { return pid_ > 0; }
    const std::string& whyNot() const { return whyNot_; }
    const std::string& address() const { return address_; }

private:
    std::filesystem::path folder_;
    std::string address_;
    pid_t pid_ = -1;
    std::string whyNot_;
};

// Records the sink's monitor into a file from construction until stop(),
// noting when its first sound arrived.
class MonitorCapture {
public:
    MonitorCapture(const SoundServer& server, const std::filesystem::path& raw);
    ~MonitorCapture() { stop(); }
    MonitorCapture(const MonitorCapture&) = delete;
    MonitorCapture& operator=(const MonitorCapture&) = delete;

    bool running() const { return pid_ > 0; }
    // Ends the recording; what was recorded stays in the file.
    void stop();
    // The wall clock (CLOCK_REALTIME, seconds) when the first sound came out
    // of the monitor, 0 when none did; known after stop().
    double firstSoundAt() const { return firstSoundAt_; }

private:
    void copy(int from, const std::filesystem::path& raw);

    pid_t pid_ = -1;
    std::thread copier_;
    double firstSoundAt_ = 0;
};

// Processes that spin on every core, as a machine busy compiling would, until destroyed.
class BusyMachine {
public:
    // The cores this process may run on (taskset narrows them), one spinner each.
    static unsigned UsableCores();
    explicit BusyMachine(unsigned processes);
    ~BusyMachine();
    BusyMachine(const BusyMachine&) = delete;
    BusyMachine& operator=(const BusyMachine&) = delete;

private:
    std::vector<pid_t> spinners_;
};

}  // namespace sound_test

#pragma once
// A real sound server for tests of what a listener hears, with one null sink,
// in a private runtime folder, so nothing of the machine's own sound setup
// is touched: PulseAudio in user mode, or PipeWire with its session manager
// (WirePlumber) and its PulseAudio server (pipewire-pulse), as most desktops
// run it, on a session bus of its own. Programs started afterwards play to
// it (PULSE_SERVER is set in this process's environment); the sink's
// monitor is recorded as raw 16-bit stereo with parec. The server may run
// as another user (an ordinary one, as on a desktop: no real-time
// priority), and may be crashed and started again on the same folder.

#include <pwd.h>
#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace sound_test {

enum class ServerKind { PulseAudio, PipeWire };

struct ServerSettings {
    ServerKind kind = ServerKind::PulseAudio;
    int sinkRateHz = 48000;
    std::optional<passwd> user;  // none: this process's own
    // The priority RTKit lends a desktop's server that asks for it, lent
    // here by this (root) process: its processing threads real-time
    // (SCHED_FIFO 88, as PipeWire asks), all its threads nice -11.
    bool lentRealTime = false;
};

// The user nobody, to run as an ordinary user would; none when there is no such user or this is not root.
std::optional<passwd> OrdinaryUser();

// Gives this (forked) process to `user` for good, its home the given folder; false when it cannot.
bool BecomeUser(const passwd& user, const std::filesystem::path& home);

class SoundServer {
public:
    explicit SoundServer(ServerSettings settings = {});
    ~SoundServer();
    SoundServer(const SoundServer&) = delete;
    SoundServer& operator=(const SoundServer&) = delete;

    bool running() const { return !pids_.empty(); }
    const std::string& whyNot() const { return whyNot_; }
    const std::string& address() const { return address_; }
    const std::filesystem::path& folder() const { return folder_; }
    ServerKind kind() const { return settings_.kind; }
    const char* name() const { return settings_.kind == ServerKind::PipeWire ? "PipeWire" : "PulseAudio"; }

    // Kills the server at once, as a crash would (its session bus stays).
    void crash();
    // Starts it (again) on its folder; false, and why not, when it does not come up.
    bool start();

private:
    pid_t spawn(std::vector<std::string> argv);
    void lendRealTime() const;
    void writePipeWireSink() const;

    ServerSettings settings_;
    std::filesystem::path folder_;
    std::string address_;
    pid_t bus_ = -1;
    std::vector<pid_t> pids_;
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
    // Own: the spinners are a session of their own, as a build started in
    // another terminal is; Shared: they share this process's session (and
    // the program's, when it is started from here).
    enum class Session { Own, Shared };
    // The cores this process may run on (taskset narrows them), one spinner each.
    static unsigned UsableCores();
    explicit BusyMachine(unsigned processes, Session session = Session::Own);
    ~BusyMachine();
    BusyMachine(const BusyMachine&) = delete;
    BusyMachine& operator=(const BusyMachine&) = delete;

private:
    pid_t group_ = -1;  // the leader of the spinners' own session
    std::vector<pid_t> spinners_;
};

}  // namespace sound_test

#include "SoundServer.h"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <thread>
#include <vector>

namespace sound_test {
namespace {

// Starts `argv` with its output sent to `out` (or nowhere); it goes when the test program goes.
pid_t Spawn(std::vector<std::string> argv, int out = -1) {
    std::vector<char*> pointers;
    for (std::string& argument : argv) pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        const int nowhere = open("/dev/null", O_WRONLY);
        dup2(out >= 0 ? out : nowhere, STDOUT_FILENO);
        dup2(nowhere, STDERR_FILENO);
        execvp(pointers[0], pointers.data());
        _exit(127);
    }
    return pid;
}

void Stop(pid_t& pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    pid = -1;
}

bool Answers(const std::string& address) {
    const std::string probe = "pactl -s " + address + " info >/dev/null 2>&1";
    return std::system(probe.c_str()) == 0;
}

}  // namespace

SoundServer::SoundServer(int sinkRateHz) {
    std::string pattern = (std::filesystem::temp_directory_path() / "intro-pulse-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    folder_ = pattern;
    const std::string socket = (folder_ / "native").string();
    address_ = "unix:" + socket;
    // Its state and runtime files stay in the folder; the sink is the default.
    setenv("PULSE_RUNTIME_PATH", folder_.c_str(), 1);
    setenv("PULSE_STATE_PATH", folder_.c_str(), 1);
    pid_ = Spawn(
        {"pulseaudio", "--daemonize=no", "-n", "--exit-idle-time=-1", "--use-pid-file=no", "--disable-shm=no",
         "--log-target=stderr", "--load=module-native-protocol-unix auth-anonymous=1 socket=" + socket,
         "--load=module-null-sink sink_name=intro_test format=s16le channels=2 rate=" + std::to_string(sinkRateHz),
         "--load=module-always-sink"});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (pid_ > 0 && !Answers(address_)) {
        if (std::chrono::steady_clock::now() > deadline || waitpid(pid_, nullptr, WNOHANG) == pid_) {
            pid_ = -1;
            whyNot_ = "pulseaudio did not start";
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (pid_ <= 0) {
        whyNot_ = "pulseaudio cannot be started";
        return;
    }
    setenv("PULSE_SERVER", address_.c_str(), 1);
    setenv("SDL_AUDIODRIVER", "pulseaudio", 1);
}

SoundServer::~SoundServer() {
    Stop(pid_);
    unsetenv("PULSE_SERVER");
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

MonitorCapture::MonitorCapture(const SoundServer& server, const std::filesystem::path& raw) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) throw std::runtime_error("no pipe for parec");
    pid_ = Spawn({"parec", "-s", server.address(), "-d", "intro_test.monitor", "--raw", "--format=s16le",
                  "--rate=48000", "--channels=2", "--latency-msec=5"},
                 pipeFds[1]);
    close(pipeFds[1]);
    copier_ = std::thread([this, from = pipeFds[0], raw] { copy(from, raw); });
    // The recording runs once the server has the stream.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
}

void MonitorCapture::copy(int from, const std::filesystem::path& raw) {
    const int to = open(raw.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<std::int16_t> chunk(4096);
    for (;;) {
        const ssize_t got = read(from, chunk.data(), chunk.size() * sizeof(std::int16_t));
        if (got <= 0) break;
        if (firstSoundAt_ == 0) {
            timespec now{};
            clock_gettime(CLOCK_REALTIME, &now);
            const std::size_t values = static_cast<std::size_t>(got) / sizeof(std::int16_t);
            for (std::size_t i = 0; i < values; ++i) {
                if (chunk[i] == 0) continue;
                // The samples after it in this read came out after it.
                const double after = static_cast<double>(values - i) / 2 / 48000;
                firstSoundAt_ = static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9 - after;
                break;
            }
        }
        if (write(to, chunk.data(), static_cast<std::size_t>(got)) != got) break;
    }
    close(from);
    close(to);
}

void MonitorCapture::stop() {
    Stop(pid_);
    if (copier_.joinable()) copier_.join();
}

unsigned BusyMachine::UsableCores() {
    cpu_set_t cores;
    if (::sched_getaffinity(0, sizeof cores, &cores) != 0) return std::thread::hardware_concurrency();
    return static_cast<unsigned>(CPU_COUNT(&cores));
}

BusyMachine::BusyMachine(unsigned processes) {
    for (unsigned i = 0; i < processes; ++i) {
        const pid_t pid = fork();
        if (pid == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            volatile unsigned long spin = 0;
            for (;;) spin = spin + 1;
        }
        if (pid > 0) spinners_.push_back(pid);
    }
}

BusyMachine::~BusyMachine() {
    for (const pid_t pid : spinners_) kill(pid, SIGKILL);
    for (const pid_t pid : spinners_) waitpid(pid, nullptr, 0);
}

}  // namespace sound_test

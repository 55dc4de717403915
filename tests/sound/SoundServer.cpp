#include "SoundServer.h"

#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <thread>
#include <vector>

namespace sound_test {
namespace {

// Starts `argv` with its output sent to `out` (or nowhere), with `environment`
// added, as `user` if given; it goes when the test program goes.
pid_t Spawn(std::vector<std::string> argv, int out = -1,
            const std::vector<std::pair<std::string, std::string>>& environment = {},
            const std::optional<passwd>& user = std::nullopt, const std::filesystem::path& home = {}) {
    std::vector<char*> pointers;
    for (std::string& argument : argv) pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        const int nowhere = open("/dev/null", O_WRONLY);
        dup2(out >= 0 ? out : nowhere, STDOUT_FILENO);
        dup2(nowhere, STDERR_FILENO);
        for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
        if (user && !BecomeUser(*user, home)) _exit(126);
        // Set after the change of user, which clears it.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        execvp(pointers[0], pointers.data());
        _exit(127);
    }
    return pid;
}

void Stop(pid_t& pid, int signal = SIGTERM) {
    if (pid <= 0) return;
    kill(pid, signal);
    waitpid(pid, nullptr, 0);
    pid = -1;
}

// The server answers, and its sink is the default.
bool Answers(const std::string& address) {
    const std::string probe = "pactl -s " + address + " get-default-sink 2>/dev/null | grep -qx intro_test";
    return std::system(probe.c_str()) == 0;
}

}  // namespace

std::optional<passwd> OrdinaryUser() {
    const passwd* nobody = getpwnam("nobody");
    if (!nobody || getuid() != 0) return std::nullopt;
    return *nobody;
}

bool BecomeUser(const passwd& user, const std::filesystem::path& home) {
    if (!home.empty()) setenv("HOME", home.c_str(), 1);
    return setgroups(0, nullptr) == 0 && setgid(user.pw_gid) == 0 && setuid(user.pw_uid) == 0;
}

SoundServer::SoundServer(ServerSettings settings) : settings_(std::move(settings)) {
    std::string pattern = (std::filesystem::temp_directory_path() / "intro-sound-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    folder_ = pattern;
    if (settings_.user && chown(folder_.c_str(), settings_.user->pw_uid, settings_.user->pw_gid) != 0)
        throw std::runtime_error("cannot give the server's folder to its user");
    if (settings_.kind == ServerKind::PipeWire) {
        writePipeWireSink();
        // Its own session bus, which WirePlumber needs and a desktop has.
        bus_ = spawn({"dbus-daemon", "--session", "--nofork", "--address=unix:path=" + (folder_ / "bus").string()});
        address_ = "unix:" + (folder_ / "pulse" / "native").string();
    } else {
        address_ = "unix:" + (folder_ / "native").string();
    }
    start();
    setenv("PULSE_SERVER", address_.c_str(), 1);
    setenv("SDL_AUDIODRIVER", "pulseaudio", 1);
}

void SoundServer::writePipeWireSink() const {
    const std::filesystem::path conf = folder_ / "config" / "pipewire" / "pipewire.conf.d";
    std::filesystem::create_directories(conf);
    std::ofstream(conf / "null-sink.conf")
        << "context.objects = [ { factory = adapter args = { factory.name = support.null-audio-sink\n"
        << "  node.name = intro_test media.class = Audio/Sink audio.position = [ FL FR ]\n"
        << "  audio.rate = " << settings_.sinkRateHz << " monitor.channel-volumes = true } } ]\n";
    if (settings_.user) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder_))
            if (chown(entry.path().c_str(), settings_.user->pw_uid, settings_.user->pw_gid) != 0)
                throw std::runtime_error("cannot give the server's files to its user");
    }
}

pid_t SoundServer::spawn(std::vector<std::string> argv) {
    const std::string folder = folder_.string();
    return Spawn(std::move(argv), -1,
                 {{"PULSE_RUNTIME_PATH", settings_.kind == ServerKind::PipeWire ? folder + "/pulse" : folder},
                  {"PULSE_STATE_PATH", folder},
                  {"XDG_RUNTIME_DIR", folder},
                  {"PIPEWIRE_RUNTIME_DIR", folder},
                  {"XDG_CONFIG_HOME", folder + "/config"},
                  {"XDG_STATE_HOME", folder + "/state"},
                  {"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + folder + "/bus"}},
                 settings_.user, folder_);
}

void SoundServer::lendRealTime() const {
    const auto nameOf = [](const std::filesystem::path& task) {
        std::string name;
        std::getline(std::ifstream(task / "comm"), name);
        return name;
    };
    for (const pid_t pid : pids_) {
        const std::filesystem::path process = "/proc/" + std::to_string(pid);
        const std::string program = nameOf(process);
        std::error_code error;
        for (const auto& task : std::filesystem::directory_iterator(process / "task", error)) {
            const pid_t thread = std::stoi(task.path().filename().string());
            setpriority(PRIO_PROCESS, static_cast<id_t>(thread), -11);
            // The data loop: the one thread beside the main one that keeps the program's name.
            if (thread != pid && nameOf(task.path()) == program) {
                const sched_param priority{.sched_priority = 88};
                sched_setscheduler(thread, SCHED_FIFO | SCHED_RESET_ON_FORK, &priority);
            }
        }
    }
}

bool SoundServer::start() {
    if (settings_.kind == ServerKind::PipeWire) {
        // WirePlumber gives up when PipeWire is not listening yet.
        std::filesystem::remove(folder_ / "pipewire-0");
        pids_.push_back(spawn({"pipewire"}));
        for (int waited = 0; waited < 100 && !std::filesystem::exists(folder_ / "pipewire-0"); ++waited)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        pids_.push_back(spawn({"wireplumber"}));
        pids_.push_back(spawn({"pipewire-pulse"}));
    } else {
        const std::string socket = (folder_ / "native").string();
        // Shared memory with clients of another user (the recorder, root)
        // trips an assertion of PulseAudio 16's (memblock_replace_import)
        // after a few clients have come and gone; the socket carries the sound then.
        const std::string shm = settings_.user ? "--disable-shm=yes" : "--disable-shm=no";
        pids_.push_back(
            spawn({"pulseaudio", "--daemonize=no", "-n", "--exit-idle-time=-1", "--use-pid-file=no", shm,
                   "--log-target=stderr", "--load=module-native-protocol-unix auth-anonymous=1 socket=" + socket,
                   "--load=module-null-sink sink_name=intro_test format=s16le channels=2 rate=" +
                       std::to_string(settings_.sinkRateHz),
                   "--load=module-always-sink"}));
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!Answers(address_)) {
        const bool ended = std::any_of(pids_.begin(), pids_.end(),
                                       [](pid_t pid) { return pid <= 0 || waitpid(pid, nullptr, WNOHANG) == pid; });
        if (ended || std::chrono::steady_clock::now() > deadline) {
            whyNot_ = std::string(name()) + (ended ? " cannot be started" : " did not start");
            crash();
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (settings_.lentRealTime) lendRealTime();
    return true;
}

void SoundServer::crash() {
    for (pid_t& pid : pids_) Stop(pid, SIGKILL);
    pids_.clear();
}

SoundServer::~SoundServer() {
    for (pid_t& pid : pids_) Stop(pid);
    pids_.clear();
    Stop(bus_);
    unsetenv("PULSE_SERVER");
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

MonitorCapture::MonitorCapture(const SoundServer& server, const std::filesystem::path& raw) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) throw std::runtime_error("no pipe for parec");
    // PipeWire runs its whole graph at the shortest latency a client asks
    // for: a short one would have its threads wake every few milliseconds,
    // which an ordinary user's server, without real-time priority, misses
    // now and then on a busy machine (sound it replaces with silence).
    const std::string latency = server.kind() == ServerKind::PipeWire ? "20" : "5";
    pid_ = Spawn({"parec", "-s", server.address(), "-d", "intro_test.monitor", "--raw", "--format=s16le",
                  "--rate=48000", "--channels=2", "--latency-msec=" + latency},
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

namespace {

[[noreturn]] void Spin() {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    volatile unsigned long spin = 0;
    for (;;) spin = spin + 1;
}

}  // namespace

BusyMachine::BusyMachine(unsigned processes, Session session) {
    if (processes == 0) return;
    if (session == Session::Own) {
        // One session, as one build in its own terminal: the scheduler
        // weighs it as one group against the program's (autogroups).
        const pid_t leader = fork();
        if (leader == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            setsid();
            for (unsigned i = 1; i < processes; ++i)
                if (fork() == 0) Spin();
            Spin();
        }
        if (leader > 0) group_ = leader;
        return;
    }
    for (unsigned i = 0; i < processes; ++i) {
        const pid_t pid = fork();
        if (pid == 0) Spin();
        if (pid > 0) spinners_.push_back(pid);
    }
}

BusyMachine::~BusyMachine() {
    if (group_ > 0) {
        kill(-group_, SIGKILL);
        waitpid(group_, nullptr, 0);
    }
    for (const pid_t pid : spinners_) kill(pid, SIGKILL);
    for (const pid_t pid : spinners_) waitpid(pid, nullptr, 0);
}

}  // namespace sound_test

/*
 * Runs the intro in a child process with its output going to files in a temporary folder, and
 * reads them back once the child has been waited for. A test can watch the child through the
 * callback with Exited and EndsWithin, which never collect its status, so the final wait still
 * can. The small helpers read and write whole files and take trace lines and binary headers apart.
 */
#include "IntroProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "host/BuildPaths.h"

namespace host_test {

ProcessResult RunIntroProcess(const std::vector<std::string>& arguments, const std::function<void(pid_t)>& whileRunning,
                              const std::function<void()>& beforeStart) {
    TemporaryFolder capture;
    const std::string outPath = capture / "stdout";
    const std::string errPath = capture / "stderr";
    std::vector<std::string> argv{IntroExecutable()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<char*> pointers;
    // These point into argv's strings, so argv must not change from here on.
    for (std::string& argument : argv) pointers.push_back(argument.data());
    pointers.push_back(nullptr);

    const pid_t child = fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) {
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(out, STDOUT_FILENO);
        ::dup2(err, STDERR_FILENO);
        // A test runner started in the background ignores SIGINT and SIGQUIT,
        // and the intro keeps an ignored signal ignored, as a user under
        // nohup asks: the run starts from the defaults, as from a terminal.
        for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) ::signal(signal, SIG_DFL);
        // A signal mask survives exec, so a signal blocked in the test runner would stay blocked
        // in the intro.
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        // Runs after the redirection, so anything it prints is captured as well.
        if (beforeStart) beforeStart();
        ::execv(pointers[0], pointers.data());
        ::_exit(127);
    }
    if (whileRunning) whileRunning(child);
    int status = 0;
    ::waitpid(child, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(outPath), ReadFile(errPath)};
}

bool Exited(pid_t child) {
    siginfo_t info{};
    // With WNOHANG the call also succeeds while the child runs, leaving the process id 0; hence
    // the zeroed info and the second check.
    return ::waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == child;
}

bool EndsWithin(pid_t child, std::chrono::milliseconds limit) {
    for (const auto deadline = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < deadline;
         std::this_thread::sleep_for(std::chrono::milliseconds(20)))
        if (Exited(child)) return true;
    ::kill(child, SIGKILL);
    // The killed child still has to be waited for by the caller.
    return false;
}

TemporaryFolder::TemporaryFolder() {
    // mkdtemp replaces the X's in place, so the pattern becomes the real path.
    std::string pattern = (std::filesystem::temp_directory_path() / "intro-host-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TemporaryFolder::~TemporaryFolder() {
    // Taking an error code keeps the destructor from throwing.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string ReadFile(const std::filesystem::path& path) {
    // A file that can't be opened reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream contents;
    contents << in.rdbuf();
    return contents.str();
}

void WriteFile(const std::filesystem::path& path, const std::string& contents) {
    std::ofstream(path, std::ios::binary) << contents;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::uint64_t TimeOf(const std::string& traceLine) { return std::stoull(traceLine.substr(0, traceLine.find(' '))); }

// Without a space the search gives npos, and adding 1 wraps to 0: the whole line is returned.
std::string EventOf(const std::string& traceLine) { return traceLine.substr(traceLine.find(' ') + 1); }

std::uint32_t Le32(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    // Goes from the highest byte down: 44 AC 00 00 gives 0xAC44, 44100.
    for (int i = 3; i >= 0; --i)
        value = value << 8 | static_cast<std::uint8_t>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

}  // namespace host_test

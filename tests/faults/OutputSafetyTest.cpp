// Runs that could lose a file: outputs on one file, on the program's own
// files or among the frames, an output that cannot be created after one that
// could, a run killed, hung up on or stopped mid-way, pipes where the
// program's files should be or read by no one, empty option values, a run
// from a folder without the data files or without a working folder, two runs
// in separate PID namespaces, closed standard streams, partial files removed
// mid-run, a full disk, the system's limits. Each case checks the exit code,
// what the run wrote on standard output and standard error, and that every
// file that was there before is byte for byte as it was, unless the run
// finished it as one of its outputs.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string_view>
#include <thread>

#include "FaultRun.h"
#include "host/BuildPaths.h"
#include "host/native/cli/ExitCodes.h"
#include "host/native/cli/Version.h"
#include "recording/MediaProbe.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using faults_test::DosFolder;
using faults_test::IsCompletePng;
using faults_test::IsPatchedWav;
using host_test::EndsWithin;
using host_test::ProcessResult;
using host_test::ReadFile;
using host_test::RunIntroProcess;
using host_test::TemporaryFolder;
using host_test::WriteFile;

using Arguments = std::vector<std::string>;

// PartialFiles recognises a leftover by this start of its name alone. Whatever follows it in the
// name is not looked at, so a file a case plants under this prefix counts as a partial one too,
// unless it is passed in as already there.
constexpr const char* kPartialPrefix = ".plomf-partial-";
// Files larger than this are compared by their size only (a sparse sample of 10 GiB).
constexpr std::uintmax_t kLargestComparedFile = 64 << 20;

// One case's world, made fresh for each test. prepare fills it before the run, the run's process
// and the during step act on it while the run goes, and check reads it afterwards. A language rule
// gives the end its order: the destructor's body runs before dos and out are destroyed, so a mount
// inside a folder is gone by the time the folder itself goes.
struct Scene {
    ~Scene() {
        // Undone in reverse, so that a step resting on an earlier one is taken down before it.
        for (auto undo = undos.rbegin(); undo != undos.rend(); ++undo) (*undo)();
    }
    // A sample large enough that loading it alone traces more than the
    // trace's buffer holds, so the trace reaches its pipe while the intro runs.
    DosFolder dos{std::string(40'000, '\x90')};
    // The earlier outputs, and with few exceptions the run's own, lie here. The test compares this
    // folder and the DOS folder before and after the run.
    TemporaryFolder out;
    std::vector<std::function<void()>> undos;  // what a case set up beyond the folders: mounts, locks
    // Set from the during step, in one case by a second thread that is joined before the step
    // returns. check may therefore read it without a lock.
    ProcessResult other;                       // a second run's, for a case that runs two
    // The path stays as it was put together and is not resolved: in("./a.wav") keeps its "./" and
    // a link keeps its own name. The expected messages need this, since they quote a path as it
    // was given on the command line.
    std::string in(const std::string& name) const { return (out / name).string(); }
    // The same for the DOS folder. The sample is named Lame.Snd there and the driver EGAVGA.BGI,
    // and the letters' case matters to the host's file system.
    std::string dosFile(const std::string& name) const { return (dos.folder / name).string(); }
};

// Gives what two snapshots compare. The limit is 64 << 20 = 67,108,864 bytes: a file of exactly
// that size is still read whole, one byte more gives only a sentence with its size. The 10 GiB
// sample thus costs a few dozen bytes of memory instead of 10,737,418,240.
std::string Contents(const fs::path& path) {
    const std::uintmax_t size = fs::file_size(path);
    return size > kLargestComparedFile ? "a file of " + std::to_string(size) + " bytes" : ReadFile(path);
}

// Every regular file under the folders, by path, with its bytes.
std::map<fs::path, std::string> Snapshot(const Scene& scene) {
    // Links are passed over first because is_regular_file follows them: a link to a.wav would
    // otherwise be listed as a second file with the same bytes. Pipes are not regular files, so
    // they are left out as well, and reading one here would block with no writer.
    std::map<fs::path, std::string> files;
    // The walk goes into subfolders, so files a case puts in bin, disk or c/KQ/Graph are compared
    // too, not only those at the top.
    for (const fs::path& top : {scene.dos.folder.path(), scene.out.path()})
        for (const auto& entry : fs::recursive_directory_iterator(top))
            if (!entry.is_symlink() && entry.is_regular_file()) files[entry.path()] = Contents(entry.path());
    return files;
}

// The partial files under the out folder that were not there before.
std::vector<fs::path> PartialFiles(const Scene& scene, const std::map<fs::path, std::string>& before = {}) {
    // With `before` left empty every file with the prefix counts. The test's last check passes its
    // snapshot instead, so that partial files a case planted itself are not taken for the run's.
    std::vector<fs::path> partials;
    // The walk is recursive because a partial file may lie in a subfolder an output was sent to,
    // such as od or disk, and not only at the top.
    for (const auto& entry : fs::recursive_directory_iterator(scene.out.path()))
        if (entry.path().filename().string().starts_with(kPartialPrefix) && !before.contains(entry.path()))
            partials.push_back(entry.path());
    return partials;
}

// A finished output of its kind: a WAV whose header matches its data, a whole
// PNG, an mp4 with its index, a log appended to.
bool IsFinished(const fs::path& path, const std::string& bytes, const std::string& earlier) {
    // The extension alone picks the rule, and `earlier` matters only to a log. The earlier outputs
    // hold text such as "earlier a.wav", which passes none of these rules, so a file the run never
    // touched cannot count as finished.
    if (path.extension() == ".wav") return IsPatchedWav(bytes);
    if (path.extension() == ".png") return IsCompletePng(bytes);
    // An mp4 starts with a box: four bytes of length, then its type, so "ftyp" stands at offset 4.
    // The moov box is the index without which the frames cannot be found. It may come before or
    // after them, hence the search through the whole file.
    if (path.extension() == ".mp4") return bytes.compare(4, 4, "ftyp") == 0 && bytes.find("moov") != std::string::npos;
    // The trace's last line gives the exit code, so this accepts only a trace that was written to
    // its end by a run that ended with 0.
    if (path.extension() == ".trace") return bytes.ends_with(" exit 0\n");
    // Strictly longer and starting with the old bytes: a log that was cut to nothing and written
    // anew fails, and so does one to which nothing was added.
    if (path.extension() == ".log") return bytes.size() > earlier.size() && bytes.starts_with(earlier);
    // A name of another kind can never pass, so a case that lists one in `finished` fails until a
    // rule for it is added here.
    return false;
}

// Puts a pipe at the path, also in place of a file that is there, which is how a case turns the
// driver file or the sample into a pipe. The ASSERT leaves only this function: the caller goes on,
// with the test marked as failed.
void MakeFifo(const fs::path& path) {
    // Needed because mkfifo refuses a path that exists. When nothing is there, remove just returns
    // false.
    fs::remove(path);
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
}

// The outputs of a run that is certainly still going when a signal comes:
// its trace goes into a pipe that is read from only a little before the signal.
std::vector<std::string> OutputsOfAStalledRun(const Scene& s) {
    // trace.fifo must have been made by the case's prepare step, and the test's own signal code
    // opens it by that name. The other three name files that exist from the start of each test, so
    // a run stopped here shows what becomes of earlier outputs.
    return {"--trace",      s.in("trace.fifo"), "--wav",    s.in("a.wav"),
            "--storyboard", s.in("s.png"),      "--record", s.in("r.mp4")};
}
// The same without the recording, for runs that go to their end.
std::vector<std::string> OutputsOfAShortStalledRun(const Scene& s) {
    return {"--trace", s.in("trace.fifo"), "--wav", s.in("a.wav"), "--storyboard", s.in("s.png")};
}

// Reads a pipe's first bytes: the run that writes it is then under way and
// waits for the pipe. The reading end, still open.
int ReadFirstBytes(const fs::path& fifo) {
    // Opening a pipe for reading waits until someone opens it for writing, so returning from here
    // already shows that the run has reached this output.
    const int reader = ::open(fifo.c_str(), O_RDONLY);
    char buffer[65536];
    // A run that opened the pipe and ended without writing would give 0 here, the end of the data,
    // and fail the case.
    EXPECT_GT(::read(reader, buffer, sizeof buffer), 0);
    // The caller must pass this to Drain or close it. The moment matters: while it is open and
    // unread the run stays blocked once the pipe is full, and when it is closed the run's next
    // write fails with a broken pipe.
    return reader;
}

// Reads the pipe to its end, then closes it.
std::string Drain(int reader) {
    // Emptying the pipe lets a waiting run go on. The loop ends when read gives 0, which happens
    // only after the last writer has closed, so returning also means the run is done with this
    // output.
    std::string bytes;
    char buffer[65536];
    for (ssize_t n; (n = ::read(reader, buffer, sizeof buffer)) > 0;) bytes.append(buffer, static_cast<std::size_t>(n));
    ::close(reader);
    return bytes;
}

// In the run's process before the intro starts: the intro becomes process 1
// of a PID namespace of its own, as in a container (`unshare --pid --fork`).
void EnterPidNamespace() {
    // unshare does not move the calling process into the new namespace, only the children it makes
    // afterwards, which is why a fork has to follow. Exit code 126 is used throughout these steps
    // for a setup that failed, and no case expects it.
    if (::unshare(CLONE_NEWPID) != 0) ::_exit(126);
    const pid_t intro = ::fork();
    // The child returns, goes on to start the intro and has process number 1. The parent stays
    // behind in the old namespace.
    if (intro == 0) return;
    // The parent stands in for the run: it waits and ends with the same exit code, or with 128
    // plus the signal's number if the intro was killed, so SIGKILL (9) would show as 137.
    int status = 0;
    ::waitpid(intro, &status, 0);
    ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
}

// In the run's process: its working folder is removed under it.
void StayInAFolderThatIsGone(const Scene& s) {
    // The three steps depend on each other: make the folder, enter it, remove it while inside.
    // Linux allows removing an empty folder that is someone's working folder, and from then on
    // asking for that folder's path fails with "No such file or directory".
    const fs::path gone = s.out / "gone";
    if (::mkdir(gone.c_str(), 0700) != 0 || ::chdir(gone.c_str()) != 0 || ::rmdir(gone.c_str()) != 0) ::_exit(126);
}

// In the run's process: the run is the user nobody's.
void BecomeNobody() {
    // The group goes first, because after setuid has given up root the process may no longer
    // change its group. A test not run by root skips both and stays the ordinary user it is, which
    // serves the cases that only need someone bound by file modes.
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(126);
}

// Lets the user nobody run in the scene: its folders open to all, the data files readable.
void OpenToNobody(const Scene& s) {
    // The run must create files in the out folder and find files in the DOS folder, and a
    // temporary folder is commonly closed to other users.
    fs::permissions(s.out.path(), fs::perms::all);
    fs::permissions(s.dos.folder.path(), fs::perms::all);
    const fs::perms readable = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    const fs::perms writable = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    // The driver is left readable only. The sample also needs to be writable, because the program
    // opens it for reading and writing.
    fs::permissions(s.dos.folder / "EGAVGA.BGI", readable);
    fs::permissions(s.dos.sample(), readable | writable);
}

// A copy of the executable and its module in the out folder, for cases that
// would destroy them if they went wrong.
void CopyTheProgram(const Scene& s) {
    // The executable and its module are copied side by side, since the module is taken from the
    // executable's own folder here as well. This belongs in prepare: the copies are then part of
    // the snapshot, and a run that wrote over either of them fails the comparison.
    fs::create_directory(s.out / "bin");
    fs::copy_file(host_test::IntroExecutable(), s.out / "bin/plomf");
    fs::copy_file(fs::path(host_test::IntroExecutable()).parent_path() / "plomf-video.so",
                  s.out / "bin/plomf-video.so");
}

// In the run's process: runs the copy with `arguments` instead.
void RunTheCopy(const Scene& s, std::vector<std::string> arguments) {
    // The copy replaces the process that was about to start the built executable. It therefore
    // gets only the arguments given here, none of those the test put together, such as --headless
    // or the DOS folder.
    const std::string copy = s.in("bin/plomf");
    // execv asks for non-const pointers but does not write through them. The first entry is the
    // copy's own path, as a shell would pass it.
    std::vector<char*> argv{const_cast<char*>(copy.c_str())};
    // `arguments` is a copy of the caller's list, so its strings can be pointed into and stay
    // alive until execv takes over.
    for (std::string& argument : arguments) argv.push_back(argument.data());
    // execv finds the end of the list by this null pointer. Should execv return at all it has
    // failed, and exit code 127 marks that.
    argv.push_back(nullptr);
    ::execv(copy.c_str(), argv.data());
    ::_exit(127);
}

void Limit(int resource, rlim_t limit) {
    // Soft and hard limit are set alike, so a run without root's rights cannot raise the soft one
    // again. The limit holds for this process and what it starts, never for the test.
    const rlimit value{limit, limit};
    if (::setrlimit(resource, &value) != 0) ::_exit(126);
}

// In the run's process: a mount namespace of its own without /proc, as in a
// container that mounts none, and a /dev of its own whose links lead into
// that /proc, so no case can touch the system's.
void WithoutProc() {
    // The order matters. The new namespace comes first, then every mount is made private, and only
    // then are /proc and /dev covered. Without the private step a shared mount would pass the two
    // new ones on to the system's own namespace.
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", "/proc", "tmpfs", 0, nullptr) != 0 || ::mount("tmpfs", "/dev", "tmpfs", 0, nullptr) != 0)
        ::_exit(126);
    // The new /dev is empty, so the usual links are put back. They lead into a /proc that holds
    // nothing, so opening one fails even though the descriptor behind it is open. Only the first
    // entry spells out std::pair: it settles the type the others are converted to.
    for (const auto& [name, target] : {std::pair{"/dev/stdin", "/proc/self/fd/0"},
                                       {"/dev/stdout", "/proc/self/fd/1"},
                                       {"/dev/stderr", "/proc/self/fd/2"},
                                       {"/dev/fd", "/proc/self/fd"}})
        if (::symlink(target, name) != 0) ::_exit(126);
    // Device 1, 3 is Linux's null device. It has to be made by hand because the empty tmpfs over
    // /dev hides the system's one.
    if (::mknod("/dev/null", S_IFCHR | 0666, ::makedev(1, 3)) != 0) ::_exit(126);
}

// In the run's process: standard output goes to /dev/full, as on a full disk.
void StandardOutputOnAFullDisk() {
    // Opening /dev/full works and each write to it fails with "No space left on device", so the
    // failure shows up only when the run writes its text.
    const int full = ::open("/dev/full", O_WRONLY);
    if (full < 0 || ::dup2(full, STDOUT_FILENO) < 0) ::_exit(126);
}

// In the run's process: standard output appends to `log`, as `>> log` has it.
void AppendStandardOutputTo(const fs::path& log) {
    // There is no O_CREAT, so the log must have been made in prepare. The append mode belongs to
    // the opened file and survives dup2: whatever the run writes to descriptor 1 lands behind the
    // earlier lines.
    const int fd = ::open(log.c_str(), O_WRONLY | O_APPEND);
    if (fd < 0 || ::dup2(fd, STDOUT_FILENO) < 0) ::_exit(126);
}

// A valid WAV of `dataBytes` of silence.
std::string SilentWav(std::uint32_t dataBytes) {
    // Writes a number with its lowest byte first, as WAV headers have it. For le(48000, 4), 48000
    // is 0xBB80, which gives the bytes 80 BB 00 00.
    const auto le = [](std::uint32_t value, int bytes) {
        std::string out;
        for (int i = 0; i < bytes; ++i) out += static_cast<char>(value >> (8 * i));
        return out;
    };
    // The length after "RIFF" counts everything behind the first 8 bytes: 44 bytes of header less
    // 8 are 36, plus the data. The format is 2 channels of 16 bits at 48000 Hz, so a frame is 2 *
    // 2 = 4 bytes and a second 48000 * 4 = 192000. With 11,000 data bytes the file has 11,044.
    return "RIFF" + le(36 + dataBytes, 4) + "WAVEfmt " + le(16, 4) + le(1, 2) + le(2, 2) + le(48000, 4) +
           le(192000, 4) + le(4, 2) + le(16, 2) + "data" + le(dataBytes, 4) + std::string(dataBytes, '\0');
}

// One row of the table. The test runs prepare, takes its snapshot, starts the run with options,
// lets inChild act in the new process and during act beside it, then compares the end and the
// files. Designated initializers must keep the order of these fields, so a new field goes where
// the rows still compile.
struct Case {
    const char* what;
    // Runs before the snapshot, so what it creates, damages or renames counts as what was there
    // before and must survive the run.
    std::function<void(Scene&)> prepare;  // beyond the earlier outputs every case has
    std::function<std::vector<std::string>(const Scene&)> options;
    // Works only together with an output on trace.fifo, which the test reads to know when to send
    // it. SIGKILL here also turns on the test's check that a later run cleans up.
    int signal;    // sent mid-run (0: none)
    int exitCode;  // -1: killed
    // Standard output must match this exactly, so an empty string asserts that the run printed
    // nothing there.
    std::string out;
    // A function and not a string, because most messages quote paths of the scene, which exist
    // only once the test runs.
    std::function<std::string(const Scene&)> err;
    // Names only, and only of files directly in the out folder. An earlier file there that is not
    // listed must keep its bytes, so leaving a name out is an assertion too.
    std::set<std::string> finished = {};             // earlier outputs the run replaces with finished ones
    bool inOutFolder = false;                        // the run's working folder (else the test's)
    // When this is false the test passes the plain list of basic arguments, without the scene's
    // DOS folder, and the options may name one of their own.
    bool withDosDirectory = true;                    // the scene's DOS folder, else as the options say
    std::function<void(const Scene&)> inChild = {};  // in the run's process before the intro starts
    // When this is set the field `signal` is not acted on, so a step that needs a signal sends it
    // itself. It must not leave the run waiting for a pipe, as the test then gives it only ten
    // more seconds to end.
    std::function<void(Scene&, pid_t)> during = {};  // while the run goes, instead of the signal
    // Runs after the comparison of the earlier files and before the search for leftovers, so what
    // it creates in the out folder under the partial prefix would count against the run.
    std::function<void(const Scene&)> check = {};    // what else the run must have left
    std::set<std::string> gone = {};                 // earlier files of the out folder the run removes
    // Checks the run's end instead of exitCode, out and err, for a case whose
    // end depends on which thread first meets a limit.
    std::function<void(const ProcessResult&)> ended = {};
    // False takes --headless off the arguments, so that the run tries to open a display.
    bool headless = true;
    bool asRoot = false;  // the case needs root: mounts, PID namespaces, another user
    // False for a case the sanitizers' own machinery cannot take (LeakSanitizer
    // needs a thread of its own at the end).
    bool underSanitizers = true;
};

#if defined(__SANITIZE_ADDRESS__)
// GCC announces AddressSanitizer by this macro, Clang by __has_feature, which other compilers may
// not know. The two are therefore asked in separate branches.
constexpr bool kSanitized = true;
#elif defined(__has_feature)
constexpr bool kSanitized = __has_feature(address_sanitizer);
#else
constexpr bool kSanitized = false;
#endif

// Builds the table once, when the tests are registered. No scene exists yet at that point, so
// anything that depends on a path is a function of the scene and is called later. The early rows
// list their values by position, the later ones name their fields, and in both forms a field left
// out takes its default.
std::vector<Case> OutputCases() {
    const auto none = [](const Scene&) {};
    // The pipe's name is fixed: the options for stalled runs and the test's signal code both use
    // trace.fifo.
    const auto stalled = [](const Scene& s) { MakeFifo(s.out / "trace.fifo"); };
    const auto aWav = [](const Scene& s) { return Arguments{"--wav", s.in("a.wav")}; };
    const auto noOutputs = [](const Scene&) { return std::vector<std::string>{}; };
    const auto silent = [](const Scene&) { return std::string(); };
    // The program's own error reports, which go to standard output, while the explanation after
    // "plomf:" goes to standard error. The number in a runtime error is also the exit code: 005
    // ends with 5 and 002 with 2.
    const std::string sampleError = "Runtime error 005 at 0000:0123.\n";
    const std::string driverError = "BGI Error: Graphics not initialized (use InitGraph)\n";
    const Case cases[] = {
        {"two outputs on one file", none,
         [](const Scene& s) {
             // a.wav exists already, so this also shows that the refusal comes before the file is
             // opened for either output: its bytes must be unchanged.
             return std::vector<std::string>{"--wav", s.in("a.wav"), "--trace", s.in("a.wav")};
         },
         0, host::kExitUsage, "",
         [](const Scene& s) {
             // The message does not follow the command line, where --wav comes first. --trace is
             // named before --wav whatever order they are given in.
             return "plomf: --trace " + s.in("a.wav") + " and --wav " + s.in("a.wav") +
                    " are the same file; give each output its own\n";
         }},
        {"the state file on the trace's file", none,
         [](const Scene& s) {
             return std::vector<std::string>{"--state", s.in("t.txt"), "--trace", s.in("t.txt")};
         },
         0, host::kExitUsage, "",
         [](const Scene& s) {
             // Again --trace is named first although --state was given first.
             return "plomf: --trace " + s.in("t.txt") + " and --state " + s.in("t.txt") +
                    " are the same file; give each output its own\n";
         }},
        {"two outputs on one file, through a link",
         [](const Scene& s) { fs::create_symlink(s.out / "s.png", s.out / "link.png"); },
         [](const Scene& s) {
             // The two names differ and only following the link shows that they meet, so comparing
             // the paths as text would let this through.
             return std::vector<std::string>{"--storyboard", s.in("s.png"), "--wav", s.in("link.png")};
         },
         0, host::kExitUsage, "",
         [](const Scene& s) {
             return "plomf: --wav " + s.in("link.png") + " and --storyboard " + s.in("s.png") +
                    " are the same file; give each output its own\n";
         }},
        {"two outputs on one file, one named relative to the working folder",
         none,
         [](const Scene& s) {
             // The case runs with the out folder as its working folder, so the bare a.wav and the
             // full path with "./" in it lead to one file. Both stay as typed in the message.
             return std::vector<std::string>{"--wav", "a.wav", "--record", s.in("./a.wav")};
         },
         0,
         host::kExitUsage,
         "",
         [](const Scene& s) {
             return "plomf: --wav a.wav and --record " + s.in("./a.wav") +
                    " are the same file; give each output its own\n";
         },
         {},
         true},
        {"an output on the sample", none,
         [](const Scene& s) {
             // The sample is an input the program opens for writing as well. Replacing it would
             // lose the user's copy, so the refusal must come before anything is written; the
             // snapshot of the DOS folder shows whether it did.
             return std::vector<std::string>{"--wav", s.dosFile("Lame.Snd")};
         },
         0, host::kExitUsage, "",
         [](const Scene& s) {
             return "plomf: --wav " + s.dosFile("Lame.Snd") + " would overwrite " + s.dosFile("Lame.Snd") +
                    ", the program's Lame.Snd; choose another path\n";
         }},
        {"an output on the driver file under drive C:",
         [](const Scene& s) {
             // The driver's place on drive C: is KQ/Graph below the folder given as --drive-c.
             // This copy is not directly in the out folder, so the test demands that it stays byte
             // for byte the same.
             fs::create_directories(s.out / "c/KQ/Graph");
             fs::copy_file(s.dos.folder / "EGAVGA.BGI", s.out / "c/KQ/Graph/EGAVGA.BGI");
         },
         [](const Scene& s) {
             return std::vector<std::string>{"--drive-c", s.in("c"), "--trace", s.in("c/KQ/Graph/EGAVGA.BGI")};
         },
         0, host::kExitUsage, "",
         [](const Scene& s) {
             return "plomf: --trace " + s.in("c/KQ/Graph/EGAVGA.BGI") + " would overwrite " +
                    s.in("c/KQ/Graph/EGAVGA.BGI") + ", the program's C:\\KQ\\Graph\\EGAVGA.BGI; choose another path\n";
         }},
        {"an existing output, then one that cannot be recorded", none,
         [](const Scene& s) {
             // The first output could be created and the second cannot. a.wav is not listed as
             // finished, so it must still hold its earlier bytes although it came first on the
             // command line.
             return std::vector<std::string>{"--wav", s.in("a.wav"), "--record", s.in("x.avi")};
         },
         0, host::kExitCannotCreate, "",
         [](const Scene& s) {
             return "plomf: cannot record " + s.in("x.avi") + ": the video file name must end in .mp4 or .mkv\n";
         }},
        {"an existing output, then one in a missing folder", none,
         [](const Scene& s) {
             // Here the failure comes from the system and not from a check of the name. The
             // earlier a.wav must again be untouched.
             return std::vector<std::string>{"--wav", s.in("a.wav"), "--storyboard", s.in("missing/s.png")};
         },
         0, host::kExitCannotCreate, "",
         [](const Scene& s) {
             return "plomf: cannot create " + s.in("missing/s.png") + ": No such file or directory\n";
         }},
        {"frames into a folder that holds an earlier run's frames",
         [](const Scene& s) {
             fs::create_directory(s.out / "frames");
             // The content is no PNG, so the refusal has to go by the file's name. One such file
             // is enough to refuse the whole folder, since frames of two runs would otherwise lie
             // mixed.
             WriteFile(s.out / "frames/frame-000000.png", "an earlier run's frame");
         },
         [](const Scene& s) {
             return std::vector<std::string>{"--wav", s.in("a.wav"), "--frames", s.in("frames")};
         },
         0, host::kExitCannotCreate, "",
         [](const Scene& s) {
             return "plomf: cannot write frames into " + s.in("frames") +
                    ": it already holds frames (frame-000000.png, ...) of an earlier run; remove them or choose "
                    "another folder\n";
         }},
        {"an output through a link replaces the file it points at",
         [](const Scene& s) { fs::create_symlink("a.wav", s.out / "link.wav"); },
         [](const Scene& s) {
             // link.wav points at a.wav by a relative name. The snapshot skips links, so what is
             // checked is the target: a.wav must be a finished WAV afterwards.
             return std::vector<std::string>{"--wav", s.in("link.wav")};
         },
         0,
         0,
         "",
         [](const Scene&) { return ""; },
         {"a.wav"}},
        {"SIGKILL mid-run", stalled, OutputsOfAStalledRun, SIGKILL, -1, "", [](const Scene&) { return ""; }},
        {"SIGHUP mid-run",
         stalled,
         OutputsOfAStalledRun,
         SIGHUP,
         255,
         "",
         [](const Scene&) { return ""; },
         {"a.wav", "s.png", "r.mp4"}},
        {"a pipe as the driver file",
         [](const Scene& s) { MakeFifo(s.dos.folder / "EGAVGA.BGI"); },
         [](const Scene& s) {
             // Opening a pipe without a writer would wait for ever, so the run has to look at the
             // kind of file before it opens it. The program then ends as it does without a driver,
             // with exit code 1, and its WAV is still finished.
             return std::vector<std::string>{"--wav", s.in("a.wav")};
         },
         0,
         1,
         "BGI Error: Graphics not initialized (use InitGraph)\n",
         [](const Scene& s) {
             return "plomf: " + s.dosFile("EGAVGA.BGI") +
                    " is not a regular file (a pipe, socket or device), which the program's files must be\n";
         },
         {"a.wav"}},
        {"a pipe as the sample",
         [](const Scene& s) { MakeFifo(s.dos.sample()); },
         [](const Scene& s) {
             // The same for the sample, with the program's own error for a file it may not open:
             // runtime error 005 and exit code 5.
             return std::vector<std::string>{"--wav", s.in("a.wav")};
         },
         0,
         5,
         "Runtime error 005 at 0000:0123.\n",
         [](const Scene& s) {
             return "plomf: " + s.dosFile("Lame.Snd") +
                    " is not a regular file (a pipe, socket or device), which the program's files must be\n";
         },
         {"a.wav"}},
        {"a driver file in neither place it is sought",
         [](const Scene& s) {
             // The folder c stays empty, so the driver is absent both from drive C: and from the
             // DOS folder. The message has to name both places that were tried.
             fs::remove(s.dos.folder / "EGAVGA.BGI");
             fs::create_directory(s.out / "c");
         },
         [](const Scene& s) {
             return std::vector<std::string>{"--drive-c", s.in("c"), "--wav", s.in("a.wav")};
         },
         0,
         1,
         "BGI Error: Graphics not initialized (use InitGraph)\n",
         [](const Scene& s) {
             return "plomf: EGAVGA.BGI not found in " + s.in("c/KQ/Graph") + " (drive C:) nor in " +
                    s.dos.folder.path().string() +
                    " (the DOS current directory); use --drive-c or --dos-directory, or leave them out to use the "
                    "program's own files\n";
         },
         {"a.wav"}},
        {"an empty folder for the frames", none,
         [](const Scene& s) {
             // An empty value is often a shell variable that was not set. Without this refusal the
             // frames could land somewhere the user never named. The earlier a.wav must be left
             // alone as well.
             return std::vector<std::string>{"--wav", s.in("a.wav"), "--frames", ""};
         },
         0, host::kExitUsage, "",
         [](const Scene&) {
             return "plomf: --frames: an empty value is not allowed (plomf --help lists the options)\n";
         }},
        {"an empty DOS directory", none,
         [](const Scene& s) {
             return std::vector<std::string>{"--wav", s.in("a.wav"), "--dos-directory", ""};
         },
         0, host::kExitUsage, "",
         [](const Scene&) {
             return "plomf: --dos-directory: an empty value is not allowed (plomf --help lists the options)\n";
         }},
        {"a run in a folder without the data files, which is the DOS directory",
         none,
         [](const Scene& s) {
             // The run starts inside the out folder, which holds neither data file, and "." names
             // that folder. The scene's DOS folder is left out of the arguments for this case.
             return std::vector<std::string>{"--dos-directory", ".", "--wav", s.in("a.wav")};
         },
         0,
         2,
         "Runtime error 002 at 0000:0123.\n",
         [](const Scene& s) {
             // The message shows the folder resolved, while the temporary folder's path may lead
             // through a link, hence canonical. With both files absent the sample's error decides
             // the end: exit code 2, not the 1 that a lone absent driver gives.
             const std::string folder = fs::canonical(s.out.path()).string();
             return "plomf: EGAVGA.BGI not found on drive C: (none is given) nor in " + folder +
                    " (the DOS current directory); use --drive-c or --dos-directory, or leave them out to use the "
                    "program's own files\n"
                    "plomf: Lame.Snd not found in " +
                    folder +
                    " (the DOS current directory; use --dos-directory, or leave it out to use the program's own "
                    "files)\n";
         },
         {"a.wav"},
         true,
         false},
        {.what = "two runs in separate PID namespaces, both process 1, writing the same outputs at once",
         .prepare =
             [](Scene& s) {
                 // A pipe for each run, so that each can be held at the same stage until the other
                 // has got there too.
                 MakeFifo(s.out / "a.fifo");
                 MakeFifo(s.out / "b.fifo");
             },
         .options =
             [](const Scene& s) {
                 // This run and the other share t.trace and s.png and differ in the WAV's pipe. As
                 // both are process 1 in their namespaces, partial files named by process number
                 // alone would collide.
                 return Arguments{"--wav", s.in("a.fifo"), "--trace", s.in("t.trace"), "--storyboard", s.in("s.png")};
             },
         .signal = 0,
         .exitCode = 0,
         .out = "",
         .err = silent,
         .finished = {"s.png"},
         .inChild = [](const Scene&) { EnterPidNamespace(); },
         .during =
             [](Scene& s, pid_t) {
                 // The other run, at another time of day: other lines, other pictures.
                 std::vector<std::string> other{"--headless",
                                                "--machine",
                                                "host",
                                                "--time-of-day",
                                                "01:02:03.04",
                                                "--dos-directory",
                                                s.dos.folder.path().string(),
                                                "--wav",
                                                s.in("b.fifo"),
                                                "--trace",
                                                s.in("t.trace"),
                                                "--storyboard",
                                                s.in("s.png")};
                 // RunIntroProcess returns only when its run has ended, so the second run needs a
                 // thread while this one works the pipes. The thread uses `other` and the scene by
                 // reference, which holds because it is joined before the step returns.
                 std::thread second([&] { s.other = RunIntroProcess(other, {}, EnterPidNamespace); });
                 // Both under way, each waiting for its pipe, with their partial files open.
                 const int a = ReadFirstBytes(s.out / "a.fifo");
                 // Neither pipe is drained before both have given their first bytes. That is what
                 // makes the runs overlap for certain, and not one finish before the other begins.
                 const int b = ReadFirstBytes(s.out / "b.fifo");
                 // Draining the first pipe lets that run finish and put its files in place while
                 // the other still has its partial files open.
                 Drain(a);
                 Drain(b);
                 second.join();
             },
         .check =
             [](const Scene& s) {
                 // The main run's end is checked by the test itself; the second run's end is only
                 // checked here.
                 EXPECT_EQ(s.other.exitCode, 0) << s.other.err;
                 EXPECT_EQ(s.other.err, "");
                 // Each file is whole and from one run, as that run alone writes it.
                 // Which run put each file in place last is a race, so the two
                 // files may come from different runs, never one from both.
                 const std::string trace = ReadFile(s.out / "t.trace");
                 const std::string sheet = ReadFile(s.out / "s.png");
                 bool traceFromOneRun = false, sheetFromOneRun = false;
                 // The times of day are those of the two runs. Each is repeated alone in a folder
                 // of its own to get reference files, which works only because a run with fixed
                 // arguments writes the same bytes every time.
                 for (const char* timeOfDay : {"12:34:56.78", "01:02:03.04"}) {
                     TemporaryFolder alone;
                     const auto result =
                         RunIntroProcess({"--headless", "--machine", "host", "--time-of-day", timeOfDay,
                                          "--dos-directory", s.dos.folder.path().string(), "--trace",
                                          (alone / "t.trace").string(), "--storyboard", (alone / "s.png").string()});
                     ASSERT_EQ(result.exitCode, 0);
                     // The results are gathered with "or" and kept apart for each file: the trace
                     // may match the first time of day and the sheet the second.
                     traceFromOneRun = traceFromOneRun || trace == ReadFile(alone / "t.trace");
                     sheetFromOneRun = sheetFromOneRun || sheet == ReadFile(alone / "s.png");
                 }
                 EXPECT_TRUE(traceFromOneRun) << "the trace mixes the two runs";
                 EXPECT_TRUE(sheetFromOneRun) << "the storyboard mixes the two runs";
             },
         .asRoot = true},
        {.what = "standard error closed, with a notice to give",
         .prepare = none,
         .options =
             [](const Scene& s) {
                 // With descriptor 2 closed, the next file the run opens would get that number,
                 // since the system hands out the lowest free one. The notice could then be
                 // written into an output. Both outputs being whole is the sign that it was not.
                 return Arguments{"--wav", s.in("a.wav"), "--storyboard", s.in("s.png")};
             },
         .signal = 0,
         .exitCode = 0,
         .out = "",
         .err = silent,
         .finished = {"a.wav", "s.png"},
         .inChild =
             [](const Scene&) {
                 // No display: the run says so on standard error and goes on headless.
                 ::unsetenv("DISPLAY");
                 ::unsetenv("WAYLAND_DISPLAY");
                 ::close(STDERR_FILENO);
             },
         .headless = false},
        {.what = "standard input and output closed, with the program's error report to write",
         .prepare = [](const Scene& s) { fs::remove(s.dos.sample()); },
         .options =
             [](const Scene& s) {
                 // The same risk with descriptors 0 and 1: the sample was removed, so the program
                 // prints "Runtime error 002", and that text must not end up in the WAV or the
                 // storyboard. It appears nowhere, hence the empty standard output.
                 return Arguments{"--wav", s.in("a.wav"), "--storyboard", s.in("s.png")};
             },
         .signal = 0,
         .exitCode = 2,
         .out = "",
         .err =
             [](const Scene& s) {
                 return "plomf: Lame.Snd not found in " + s.dos.folder.path().string() +
                        " (the DOS current directory; use --dos-directory, or leave it out to use the program's own "
                        "files)\n";
             },
         .finished = {"a.wav", "s.png"},
         .inChild =
             [](const Scene&) {
                 ::close(STDIN_FILENO);
                 ::close(STDOUT_FILENO);
             }},
        {.what = "every partial file removed mid-run",
         .prepare = [](const Scene& s) { MakeFifo(s.out / "a.fifo"); },
         .options =
             [](const Scene& s) {
                 // Only the WAV goes into a pipe. It holds the run in place and has no partial
                 // file of its own, which leaves three outputs whose partial files can be taken
                 // away.
                 return Arguments{"--wav",       s.in("a.fifo"), "--trace",     s.in("t.trace"),  "--storyboard",
                                  s.in("s.png"), "--record",     s.in("r.mp4"), "--record-scale", "1"};
             },
         .signal = 0,
         .exitCode = host::kExitOutputFailed,
         .out = "",
         .err =
             [](const Scene& s) {
                 // One line for each output that lost its file, in this order and not in that of
                 // the command line. The order is part of what is checked.
                 std::string lines;
                 for (const char* name : {"r.mp4", "s.png", "t.trace"})
                     lines += "plomf: cannot write " + s.in(name) +
                              ": its partial file was removed while the run wrote it\n";
                 return lines;
             },
         .during =
             [](Scene& s, pid_t) {
                 // The first bytes of the WAV show that the run has begun its outputs. Only then
                 // are the partial files looked for and removed, and only after that may the run
                 // go on to its end.
                 const int reader = ReadFirstBytes(s.out / "a.fifo");
                 for (const fs::path& partial : PartialFiles(s)) fs::remove(partial);
                 Drain(reader);
             },
         .check = [](const Scene& s) { EXPECT_FALSE(fs::exists(s.out / "t.trace")); }},
        {.what = "a full disk, which holds an earlier WAV",
         .prepare =
             [](Scene& s) {
                 const fs::path disk = s.out / "disk";
                 fs::create_directory(disk);
                 // When the mount fails, the ASSERT leaves this step before the undo is recorded,
                 // so nothing is unmounted that was never mounted.
                 ASSERT_EQ(::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=3m"), 0) << std::strerror(errno);
                 // The path is captured by value because the undo runs much later, when the scene
                 // is destroyed and this local variable is long gone.
                 s.undos.push_back([disk] { ::umount(disk.c_str()); });
                 // An earlier file of 11,044 bytes on the small disk. It is written before the
                 // snapshot and lies below the out folder's top level, so the test demands it
                 // unchanged: the failed replacement must not cost the user the old WAV.
                 WriteFile(disk / "w.wav", SilentWav(11'000));
             },
         .options =
             [](const Scene& s) {
                 return Arguments{"--trace", s.in("disk/t.trace"), "--wav", s.in("disk/w.wav")};
             },
         .signal = 0,
         .exitCode = host::kExitOutputFailed,
         .out = "",
         .err =
             [](const Scene& s) {
                 // Both outputs fail and each gets its own line. The first failure must not hide
                 // the second.
                 return "plomf: cannot write " + s.in("disk/t.trace") + ": No space left on device\n" +
                        "plomf: cannot write " + s.in("disk/w.wav") + ": No space left on device\n";
             },
         .check =
             [](const Scene& s) {
                 // A trace has no earlier version to protect here, so what did fit is kept under
                 // its final name. The end must be a line's end and not the middle of one.
                 const std::string trace = ReadFile(s.out / "disk/t.trace");
                 EXPECT_TRUE(!trace.empty() && trace.ends_with("\n")) << "whole lines";
             },
         .asRoot = true},
        {.what = "the state file on a full disk",
         .prepare =
             [](Scene& s) {
                 const fs::path disk = s.out / "disk";
                 fs::create_directory(disk);
                 // Less room than the run's states need, so the disk fills while frames are being
                 // written and not at the start.
                 ASSERT_EQ(::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=400k"), 0) << std::strerror(errno);
                 s.undos.push_back([disk] { ::umount(disk.c_str()); });
             },
         .options =
             [](const Scene& s) {
                 return Arguments{"--state", s.in("disk/s.jsonl")};
             },
         .signal = 0,
         .exitCode = host::kExitOutputFailed,
         .out = "",
         .err =
             [](const Scene& s) {
                 return "plomf: cannot write " + s.in("disk/s.jsonl") + ": No space left on device\n";
             },
         .check =
             [](const Scene& s) {
                 // The header and whole frames' lines, as many as fitted (64 kB a write; the run writes 2 MB).
                 const std::string states = ReadFile(s.out / "disk/s.jsonl");
                 // The first test finds the header, the second a closed record followed by its
                 // newline. A last line cut off by the full disk would fail the second.
                 EXPECT_TRUE(states.starts_with(R"({"schema":2,)") && states.ends_with("}}\n")) << "whole lines";
             },
         .asRoot = true},
        {.what = "an output among the frames",
         .prepare = none,
         .options =
             [](const Scene& s) {
                 // The folder fr does not exist yet, so the clash is found from the names alone:
                 // frame-000100.png is one that --frames would write itself.
                 return Arguments{"--frames", s.in("fr"), "--trace", s.in("fr/frame-000100.png")};
             },
         .signal = 0,
         .exitCode = host::kExitUsage,
         .out = "",
         .err =
             [](const Scene& s) {
                 return "plomf: --trace " + s.in("fr/frame-000100.png") + " would be among the frames that --frames " +
                        s.in("fr") + " writes; choose another path\n";
             }},
        {.what = "an output that differs from the driver file only in case",
         .prepare = [](const Scene& s) { fs::rename(s.dos.folder / "EGAVGA.BGI", s.dos.folder / "egavga.bgi"); },
         .options =
             [](const Scene& s) {
                 // The driver was renamed to lower case, so on a file system that tells case apart
                 // EGAVGA.BGI is free and nothing would be overwritten. The new file would
                 // nevertheless be picked up as the driver by the next run.
                 return Arguments{"--trace", s.dosFile("EGAVGA.BGI")};
             },
         .signal = 0,
         .exitCode = host::kExitUsage,
         .out = "",
         .err =
             [](const Scene& s) {
                 return "plomf: --trace " + s.dosFile("EGAVGA.BGI") +
                        " would be read as the program's EGAVGA.BGI in place of " + s.dosFile("egavga.bgi") +
                        " (DOS names match in any case); choose another path\n";
             }},
        {.what = "an output on the executable",
         .prepare = CopyTheProgram,
         .options =
             [](const Scene& s) {
                 return Arguments{"--wav", s.in("bin/plomf")};
             },
         .signal = 0,
         .exitCode = host::kExitUsage,
         .out = "",
         .err =
             [](const Scene& s) {
                 // The first path is the option's value as given. The second is the program's own
                 // path with links resolved, so the two may differ when the temporary folder lies
                 // behind a link.
                 return "plomf: --wav " + s.in("bin/plomf") + " would overwrite " +
                        fs::canonical(s.out / "bin/plomf").string() + ", the program itself; choose another path\n";
             },
         .inChild =
             [](const Scene& s) {
                 // The options above only fill the command line that this call discards. The copy
                 // gets its arguments here, so the two lists have to be kept alike by hand.
                 RunTheCopy(s, {"--wav", s.in("bin/plomf")});
             }},
        {.what = "an output on the video recorder module",
         .prepare = CopyTheProgram,
         .options =
             [](const Scene& s) {
                 return Arguments{"--trace", s.in("bin/plomf-video.so")};
             },
         .signal = 0,
         .exitCode = host::kExitUsage,
         .out = "",
         .err =
             [](const Scene& s) {
                 // The module is named by its role, unlike the executable, so this case and the
                 // one before it cannot pass on each other's message.
                 return "plomf: --trace " + s.in("bin/plomf-video.so") + " would overwrite " +
                        fs::canonical(s.out / "bin/plomf-video.so").string() +
                        ", the program's video recorder; choose another path\n";
             },
         .inChild =
             [](const Scene& s) {
                 RunTheCopy(s, {"--trace", s.in("bin/plomf-video.so")});
             }},
        {.what = "--version from a working folder that is gone",
         .prepare = none,
         .options = [](const Scene&) { return Arguments{"--version"}; },
         .signal = 0,
         .exitCode = 0,
         .out = host::VersionText() + "\n",
         .err = silent,
         .withDosDirectory = false,
         .inChild = StayInAFolderThatIsGone},
        {.what = "a run with --dos-directory . from a working folder that is gone",
         .prepare = none,
         .options =
             [](const Scene& s) {
                 // The working folder is removed before the intro starts, so "." cannot be turned
                 // into a path. The run must refuse at once, and the earlier a.wav must stay as it
                 // was.
                 return Arguments{"--dos-directory", ".", "--wav", s.in("a.wav")};
             },
         .signal = 0,
         .exitCode = host::kExitSystemRefused,
         .out = "",
         .err =
             [](const Scene&) {
                 return std::string(
                     "plomf: the working folder, where --dos-directory . lies, is gone (No such file "
                     "or directory); run plomf from an existing folder\n");
             },
         .withDosDirectory = false,
         .inChild = StayInAFolderThatIsGone},
        {.what = "no thread for the frames' encoders (ulimit -u)",
         .prepare = OpenToNobody,
         .options =
             [](const Scene& s) {
                 // The folder fr is made by the run itself before the encoders fail to start, so
                 // the run also has to take it away again; check looks for that.
                 return Arguments{"--frames", s.in("fr")};
             },
         .signal = 0,
         .exitCode = host::kExitSystemRefused,
         .out = "",
         .err =
             [](const Scene&) {
                 return std::string(
                     "plomf: cannot start the frame encoders: Resource temporarily unavailable (the "
                     "limit of processes or of memory is reached)\n");
             },
         .inChild =
             [](const Scene&) {
                 // The user changes first, because the limit on processes does not bind root. The
                 // new user must be able to work in the scene, which prepare has seen to.
                 BecomeNobody();
                 // The limit counts threads of the user, and the run's first thread already uses
                 // up the one allowed. Starting another fails with "Resource temporarily
                 // unavailable".
                 Limit(RLIMIT_NPROC, 1);
             },
         .check = [](const Scene& s) { EXPECT_FALSE(fs::exists(s.out / "fr")) << "an empty folder left behind"; },
         .asRoot = true,
         .underSanitizers = false},
        {.what = "a file size limit (ulimit -f)",
         .prepare = none,
         .options = aWav,
         .signal = 0,
         .exitCode = host::kExitOutputFailed,
         .out = "",
         .err = [](const Scene& s) { return "plomf: cannot write " + s.in("a.wav") + ": File too large\n"; },
         .finished = {"a.wav"},
         .inChild = [](const Scene&) { Limit(RLIMIT_FSIZE, 1 << 20); }},
        {.what = "SIGHUP mid-run under nohup",
         .prepare = stalled,
         .options = OutputsOfAShortStalledRun,
         .signal = SIGHUP,
         .exitCode = 0,
         .out = "",
         .err = silent,
         .finished = {"a.wav", "s.png"},
         .inChild = [](const Scene&) { ::signal(SIGHUP, SIG_IGN); }},
        {.what = "outputs that name descriptors of the run, opened to append",
         .prepare =
             [](const Scene& s) {
                 // Both texts are 14 bytes long, newline included. The check on sound.log relies
                 // on that number.
                 WriteFile(s.out / "run.log", "earlier lines\n");
                 WriteFile(s.out / "sound.log", "earlier sound\n");
             },
         .options =
             [](const Scene&) {
                 // Two ways to name a descriptor the run inherited. Such an output has to be
                 // written through the descriptor and appended; a replaced file would lose the
                 // earlier lines.
                 return Arguments{"--trace", "/dev/stdout", "--wav", "/dev/fd/3"};
             },
         .signal = 0,
         .exitCode = 0,
         .out = "",
         .err = silent,
         .finished = {"run.log", "sound.log"},
         .inChild =
             [](const Scene& s) {
                 // As `>> run.log 3>> sound.log` would.
                 const int log = ::open((s.out / "run.log").c_str(), O_WRONLY | O_APPEND);
                 const int sound = ::open((s.out / "sound.log").c_str(), O_WRONLY | O_APPEND);
                 // The order of the two dup2 calls matters. With 0, 1 and 2 open, `log` may itself
                 // have got number 3. It is copied to 1 first, so the second call may then replace
                 // descriptor 3 with the sound log.
                 if (log < 0 || sound < 0 || ::dup2(log, STDOUT_FILENO) < 0 || ::dup2(sound, 3) < 0) ::_exit(126);
             },
         .check =
             [](const Scene& s) {
                 EXPECT_TRUE(ReadFile(s.out / "run.log").ends_with(" exit 0\n")) << "the whole trace";
                 // Offset 14 is the first byte behind "earlier sound\n", where the WAV must begin
                 // with its "RIFF".
                 EXPECT_EQ(ReadFile(s.out / "sound.log").substr(14, 4), "RIFF") << "the WAV after what was there";
             }},
        {.what = "a replaced file keeps its mode",
         .prepare =
             [](const Scene& s) { fs::permissions(s.out / "a.wav", fs::perms::owner_read | fs::perms::owner_write); },
         .options = aWav,
         .signal = 0,
         .exitCode = 0,
         .out = "",
         .err = silent,
         .finished = {"a.wav"},
         .check =
             [](const Scene& s) {
                 // Putting a new file in the old one's place would normally give it the default
                 // mode, often readable by others. The private mode 0600 set in prepare has to be
                 // carried over.
                 EXPECT_EQ(fs::status(s.out / "a.wav").permissions(), fs::perms::owner_read | fs::perms::owner_write);
             }},
        {.what = "an output on a read-only file",
         .prepare =
             [](const Scene& s) {
                 // The mode becomes 0444. The case does not depend on the user: root could write
                 // to the file regardless, and the same refusal is expected.
                 fs::permissions(s.out / "a.wav",
                                 fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
             },
         .options =
             [](const Scene& s) {
                 // The storyboard comes first and could be created. Since the WAV is refused, the
                 // earlier s.png must remain too.
                 return Arguments{"--storyboard", s.in("s.png"), "--wav", s.in("a.wav")};
             },
         .signal = 0,
         .exitCode = host::kExitCannotCreate,
         .out = "",
         .err =
             [](const Scene& s) {
                 return "plomf: cannot write " + s.in("a.wav") +
                        ": it is read-only; make it writable or choose another path\n";
             }},
        {.what = "an output on a read-only file of the system",
         .prepare = none,
         .options =
             [](const Scene&) {
                 // A read-only file that is none of the scene's, so the only thing to compare is
                 // the run's message and exit code.
                 return Arguments{"--wav", "/proc/self/status"};
             },
         .signal = 0,
         .exitCode = host::kExitCannotCreate,
         .out = "",
         .err =
             [](const Scene&) {
                 return std::string(
                     "plomf: cannot write /proc/self/status: it is read-only; make it writable or "
                     "choose another path\n");
             }},
        {.what = "SIGTERM to a run whose output pipe is read by no one",
         .prepare = stalled,
         .options = OutputsOfAShortStalledRun,
         .signal = 0,
         .exitCode = 255,
         .out = "",
         .err = silent,
         .finished = {"a.wav", "s.png"},
         .during =
             [](Scene& s, pid_t child) {
                 // The first bytes are read and then nothing more, with the reading end kept open.
                 // The pipe fills up and the run blocks in a write that only the signal can end.
                 const int reader = ReadFirstBytes(s.out / "trace.fifo");
                 ::kill(child, SIGTERM);
                 // This must be checked before the reader is closed, because closing it would free
                 // the run by a broken pipe and hide a signal that had no effect.
                 EXPECT_TRUE(EndsWithin(child, 5s)) << "the run still waits for its pipe";
                 ::close(reader);
             }},
        {.what = "SIGTERM as soon as the first output exists",
         .prepare = [](const Scene& s) { MakeFifo(s.out / "a.fifo"); },
         .options =
             [](const Scene& s) {
                 // The order of the outputs sets the moment: the trace is begun, then opening the
                 // WAV's pipe waits for a reader, with the storyboard still to come.
                 return Arguments{"--trace", s.in("t.trace"), "--wav", s.in("a.fifo"), "--storyboard", s.in("s.png")};
             },
         .signal = 0,
         .exitCode = 255,
         .out = "",
         .err = silent,
         .finished = {"s.png"},
         .during =
             [](Scene& s, pid_t child) {
                 // The trace's partial file is made first; the run then waits for the WAV's pipe.
                 for (const auto deadline = std::chrono::steady_clock::now() + 5s;
                      PartialFiles(s).empty() && std::chrono::steady_clock::now() < deadline;)
                     std::this_thread::sleep_for(1ms);
                 ::kill(child, SIGTERM);
                 // Opening the pipe for reading lets the run's own opening of it return, and
                 // draining lets it finish. The signal is already there by then, so the run ends
                 // with 255, and the trace must say so in its last line.
                 Drain(::open((s.out / "a.fifo").c_str(), O_RDONLY));
             },
         .check = [](const Scene& s) { EXPECT_TRUE(ReadFile(s.out / "t.trace").ends_with(" exit 255\n")); }},
        {.what = "an output name of 244 characters",
         .prepare = none,
         .options =
             [](const Scene& s) {
                 // 240 + 4 = 244 characters are allowed, as Linux takes names of up to 255 bytes.
                 // The partial file's prefix alone adds 15, which makes 259, so a partial name
                 // holding the whole output name would be too long.
                 return Arguments{"--wav", s.in(std::string(240, 'n') + ".wav")};
             },
         .signal = 0,
         .exitCode = 0,
         .out = "",
         .err = silent,
         .check =
             [](const Scene& s) { EXPECT_TRUE(IsPatchedWav(ReadFile(s.out / (std::string(240, 'n') + ".wav")))); }},
        {.what = "a start past the end, recorded as .mkv",
         .prepare = none,
         .options =
             [](const Scene& s) {
                 // Nothing is played, yet both files must be valid. p.mkv is new and IsFinished
                 // knows no .mkv, so the recording is examined by check.
                 return Arguments{"--start-at", "1000", "--record", s.in("p.mkv"), "--wav", s.in("a.wav")};
             },
         .signal = 0,
         .exitCode = 0,
         .out = "",
         .err = silent,
         .finished = {"a.wav"},
         .check = [](const Scene& s) { recording_test::ExpectRecordingOfRun(s.in("p.mkv"), 0); }},
        {.what = "a start past the end, recorded as .mp4",
         .prepare = none,
         .options =
             [](const Scene& s) {
                 return Arguments{"--start-at", "1000", "--record", s.in("r.mp4")};
             },
         .signal = 0,
         .exitCode = 0,
         .out = "",
         .err = silent,
         .finished = {"r.mp4"},
         .check = [](const Scene& s) { recording_test::ExpectRecordingOfRun(s.in("r.mp4"), 0); }},
        {.what = "a write-only sample",
         .prepare =
             [](const Scene& s) {
                 // The order counts: OpenToNobody sets the sample readable and writable, and the
                 // next call replaces that mode by write-only.
                 OpenToNobody(s);
                 fs::permissions(s.dos.sample(),
                                 fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write);
             },
         .options = noOutputs,
         .signal = 0,
         .exitCode = 5,
         .out = sampleError,
         .err =
             [](const Scene& s) {
                 return "plomf: " + s.dosFile("Lame.Snd") +
                        " cannot be opened for reading and writing, as the program opens it (Permission denied); make "
                        "it readable\n";
             },
         .inChild = [](const Scene&) { BecomeNobody(); },
         .asRoot = true},
        {.what = "a sample larger than a DOS file can be",
         .prepare = [](const Scene& s) { fs::resize_file(s.dos.sample(), std::uintmax_t{10} << 30); },
         .options = aWav,
         .signal = 0,
         .exitCode = 5,
         .out = sampleError,
         .err =
             [](const Scene& s) {
                 // The size is 10 << 30 = 10,737,418,240 bytes and the limit 2^32 - 1 =
                 // 4,294,967,295, the largest number 32 bits hold. The file is only stretched by
                 // resize_file, so it takes up hardly any room.
                 return "plomf: " + s.dosFile("Lame.Snd") +
                        " is 10737418240 bytes, larger than a DOS file can be (4294967295 bytes), so the program "
                        "cannot read it whole\n";
             },
         .finished = {"a.wav"}},
        {.what = "a damaged driver file",
         .prepare =
             [](const Scene& s) {
                 std::string driver = ReadFile(s.dos.folder / "EGAVGA.BGI");
                 // One bit changes and the length stays the same, so a check of the size or of the
                 // file's mere presence would not notice the damage.
                 driver[20] ^= 1;
                 // Written before the snapshot, so the damaged file is the one that must be
                 // unchanged afterwards: the run may complain about it but not replace it.
                 WriteFile(s.dos.folder / "EGAVGA.BGI", driver);
             },
         .options = aWav,
         .signal = 0,
         .exitCode = 1,
         .out = driverError,
         .err =
             [](const Scene& s) {
                 return "plomf: " + s.dosFile("EGAVGA.BGI") +
                        " is not a graphics driver file in the program's format (damaged, or from elsewhere); use the "
                        "EGAVGA.BGI the build makes\n";
             },
         .finished = {"a.wav"}},
        {.what = "a record scale that is no whole number",
         .prepare = none,
         .options =
             [](const Scene& s) {
                 // The value must be written as a whole number, and "2.0" is refused although it
                 // equals 2. r.mp4 exists and must not have been opened.
                 return Arguments{"--record", s.in("r.mp4"), "--record-scale", "2.0"};
             },
         .signal = 0,
         .exitCode = host::kExitUsage,
         .out = "",
         .err =
             [](const Scene&) {
                 return std::string(
                     "plomf: --record-scale: '2.0' is not a whole number from 1 to 6 (plomf --help "
                     "lists the options)\n");
             }},
        {.what = "a record scale for an .MKV",
         .prepare = none,
         .options =
             [](const Scene& s) {
                 // The capital letters are deliberate: the file must be recognised as a Matroska
                 // recording whatever the case of its extension, or this message would not appear.
                 return Arguments{"--record", s.in("r.MKV"), "--record-scale", "4"};
             },
         .signal = 0,
         .exitCode = host::kExitUsage,
         .out = "",
         .err =
             [](const Scene&) {
                 return std::string("plomf: --record-scale: an .mkv recording is always lossless at 640x480\n");
             }},
        {.what = "a recording named without an extension",
         .prepare = none,
         .options =
             [](const Scene& s) {
                 // The name is the three letters without a dot before them. A test of the name's
                 // last characters alone would take it for an .mp4.
                 return Arguments{"--record", s.in("mp4")};
             },
         .signal = 0,
         .exitCode = host::kExitCannotCreate,
         .out = "",
         .err =
             [](const Scene& s) {
                 return "plomf: cannot record " + s.in("mp4") + ": the video file name must end in .mp4 or .mkv\n";
             }},
        {.what = "a start later than any run",
         .prepare = none,
         .options =
             [](const Scene&) {
                 // One more than the largest value allowed, 999999.
                 return Arguments{"--start-at", "1000000"};
             },
         .signal = 0,
         .exitCode = host::kExitUsage,
         .out = "",
         .err =
             [](const Scene&) {
                 return std::string(
                     "plomf: --start-at: '1000000' is more seconds than a start can be at (at most 999999)\n");
             }},
        {.what = "two outputs on /dev/null",
         .prepare = none,
         .options =
             [](const Scene&) {
                 // The rule against two outputs on one file must not apply here: writing to the
                 // null device twice loses nothing.
                 return Arguments{"--wav", "/dev/null", "--trace", "/dev/null"};
             },
         .signal = 0,
         .exitCode = 0,
         .out = "",
         .err = silent},
        {.what = "an output on a descriptor that is not open",
         .prepare = none,
         .options =
             [](const Scene&) {
                 // A descriptor number far above those the run has open. It is refused as a usage
                 // error, before the WAV is begun.
                 return Arguments{"--wav", "/dev/fd/200"};
             },
         .signal = 0,
         .exitCode = host::kExitUsage,
         .out = "",
         .err =
             [](const Scene&) {
                 return std::string("plomf: --wav /dev/fd/200 names descriptor 200, which is not open\n");
             }},
        {.what = "the cleanup of partial files takes only those of ended runs",
         .prepare =
             [](Scene& s) {
                 // Three files share the prefix and only the last may go. This one has a decimal
                 // number where the other two have 16 hexadecimal digits, and it must be kept.
                 WriteFile(s.out / ".plomf-partial-4194303.notes", "a user's notes, named as an older build's partial");
                 WriteFile(s.out / ".plomf-partial-0123456789abcdef.x.wav", "a live run's");
                 WriteFile(s.out / ".plomf-partial-fedcba9876543210.y.wav", "an ended run's");
                 // The lock, not the name, is what tells a live run's file from an ended one's.
                 // The test holds it here as a live run would, on an opening of its own, so a
                 // second attempt to lock the file fails.
                 const int live = ::open((s.out / ".plomf-partial-0123456789abcdef.x.wav").c_str(), O_RDONLY);
                 ASSERT_EQ(::flock(live, LOCK_EX), 0);
                 // The descriptor must stay open past the run and all checks, since closing it
                 // gives up the lock. As an undo it is closed when the scene ends.
                 s.undos.push_back([live] { ::close(live); });
             },
         .options = aWav,
         .signal = 0,
         .exitCode = 0,
         .out = "",
         .err = silent,
         .finished = {"a.wav"},
         .gone = {".plomf-partial-fedcba9876543210.y.wav"}},
        {.what = "no /proc: an output on the executable",
         .prepare = CopyTheProgram,
         .options =
             [](const Scene& s) {
                 return Arguments{"--wav", s.in("bin/plomf")};
             },
         .signal = 0,
         .exitCode = host::kExitUsage,
         .out = "",
         .err =
             [](const Scene& s) {
                 // The message is the same as with /proc present. The run has to find out its own
                 // path by other means here, as /proc/self/exe does not exist.
                 return "plomf: --wav " + s.in("bin/plomf") + " would overwrite " +
                        fs::canonical(s.out / "bin/plomf").string() + ", the program itself; choose another path\n";
             },
         .inChild =
             [](const Scene& s) {
                 // The mounts come first, so that the copy starts without /proc and never sees the
                 // system's one.
                 WithoutProc();
                 RunTheCopy(s, {"--wav", s.in("bin/plomf")});
             },
         .asRoot = true,
         .underSanitizers = false},
        {.what = "no /proc: the program's own files sought beside it",
         .prepare = CopyTheProgram,
         .options = noOutputs,
         .signal = 0,
         .exitCode = 2,
         .out = "Runtime error 002 at 0000:0123.\n",
         .err =
             [](const Scene& s) {
                 // Without --dos-directory the program looks beside its executable, which is the
                 // copy's bin folder. No data files were copied there, so the message shows which
                 // folder it took for its own.
                 const std::string folder = fs::canonical(s.out / "bin").string();
                 return "plomf: EGAVGA.BGI not found on drive C: (none is given) nor in " + folder +
                        " (the DOS current directory); use --drive-c or --dos-directory, or leave them out to use the "
                        "program's own files\n"
                        "plomf: Lame.Snd not found in " +
                        folder +
                        " (the DOS current directory; use --dos-directory, or leave it out to use the program's own "
                        "files)\n";
             },
         .inChild =
             [](const Scene& s) {
                 WithoutProc();
                 // The basic arguments have to be repeated because the copy does not get the
                 // test's. --dos-directory is left out on purpose.
                 RunTheCopy(s, {"--headless", "--machine", "host"});
             },
         .asRoot = true,
         .underSanitizers = false},
        {.what = "no /proc: the trace to /dev/stdout, which appends to a log",
         .prepare = [](const Scene& s) { WriteFile(s.out / "run.log", "earlier lines\n"); },
         .options =
             [](const Scene&) {
                 // The link /dev/stdout leads nowhere in this case, although descriptor 1 is open.
                 // The run must recognise the name and use the descriptor, and the earlier lines
                 // of the log must remain.
                 return Arguments{"--trace", "/dev/stdout"};
             },
         .signal = 0,
         .exitCode = 0,
         .out = "",
         .err = silent,
         .finished = {"run.log"},
         .inChild =
             [](const Scene& s) {
                 WithoutProc();
                 AppendStandardOutputTo(s.out / "run.log");
             },
         .check = [](const Scene& s) { EXPECT_TRUE(ReadFile(s.out / "run.log").ends_with(" exit 0\n")); },
         .asRoot = true,
         .underSanitizers = false},
        {.what = "an output through a link to a file not made yet",
         .prepare =
             [](const Scene& s) {
                 fs::create_directory(s.out / "other");
                 // The target is relative to the link's own folder and does not exist yet. The run
                 // has to create other/new.trace and leave the link standing, not put a regular
                 // file in the link's place.
                 fs::create_symlink("other/new.trace", s.out / "l");
             },
         .options =
             [](const Scene& s) {
                 return Arguments{"--trace", s.in("l")};
             },
         .signal = 0,
         .exitCode = 0,
         .out = "",
         .err = silent,
         .check =
             [](const Scene& s) {
                 EXPECT_TRUE(fs::is_symlink(s.out / "l")) << "the link is gone";
                 EXPECT_TRUE(ReadFile(s.out / "other/new.trace").ends_with(" exit 0\n"));
             }},
        {.what = "an output on a loop of links",
         .prepare =
             [](const Scene& s) {
                 // Each link leads to the other, so following them never ends and the system gives
                 // up with this error. The a.wav named first must be unchanged.
                 fs::create_symlink("loop2", s.out / "loop1");
                 fs::create_symlink("loop1", s.out / "loop2");
             },
         .options =
             [](const Scene& s) {
                 return Arguments{"--wav", s.in("a.wav"), "--state", s.in("loop1")};
             },
         .signal = 0,
         .exitCode = host::kExitCannotCreate,
         .out = "",
         .err =
             [](const Scene& s) {
                 return "plomf: cannot create " + s.in("loop1") + ": Too many levels of symbolic links\n";
             },
         .check = [](const Scene& s) { EXPECT_TRUE(fs::is_symlink(s.out / "loop1")) << "the link is gone"; }},
        {.what = "two outputs on one file not made yet, one through a link",
         .prepare = [](const Scene& s) { fs::create_symlink("x", s.out / "lx"); },
         .options =
             [](const Scene& s) {
                 // Neither name leads to an existing file, so there are no files to compare. The
                 // clash can only be seen by following the link to the path it names.
                 return Arguments{"--state", s.in("lx"), "--wav", s.in("x")};
             },
         .signal = 0,
         .exitCode = host::kExitUsage,
         .out = "",
         .err =
             [](const Scene& s) {
                 return "plomf: --state " + s.in("lx") + " and --wav " + s.in("x") +
                        " are the same file; give each output its own\n";
             },
         .check = [](const Scene& s) { EXPECT_TRUE(fs::is_symlink(s.out / "lx")) << "the link is gone"; }},
        {.what = "SIGINT while an output pipe waits for its reader",
         .prepare = [](const Scene& s) { MakeFifo(s.out / "s.fifo"); },
         .options =
             [](const Scene& s) {
                 // Nobody ever opens this pipe for reading, so the run waits while opening it. The
                 // WAV is not listed as finished: a run interrupted this early must leave the
                 // earlier one alone.
                 return Arguments{"--state", s.in("s.fifo"), "--wav", s.in("a.wav")};
             },
         .signal = 0,
         .exitCode = 255,
         .out = "",
         .err = silent,
         .during =
             [](Scene&, pid_t child) {
                 // Reading the pipe to learn when the run has reached it would end the very wait
                 // that is tested, so a pause has to do.
                 std::this_thread::sleep_for(200ms);
                 ::kill(child, SIGINT);
                 EXPECT_TRUE(EndsWithin(child, 3s)) << "the run still waits for a reader";
             }},
        {.what = "frames under a memory limit (ulimit -v)",
         .prepare = none,
         .options =
             [](const Scene& s) {
                 return Arguments{"--frames", s.in("fr")};
             },
         .signal = 0,
         .exitCode = 0,
         .out = "",
         .err = silent,
         .inChild = [](const Scene&) { Limit(RLIMIT_AS, 140'000 * 1024); },
         .ended =
             [](const ProcessResult& result) {
                 // Out of memory in an encoder fails the frames (74), in the run
                 // itself the run (71); on a machine of few cores, with few
                 // encoders, the memory may suffice. Never an abort.
                 if (result.exitCode == 0) {
                     EXPECT_EQ(result.err, "");
                     return;
                 }
                 // The two refusals are told apart by the exit code, and both are accepted, as it
                 // depends on the threads which of them meets the limit first. Being killed by a
                 // signal is not.
                 EXPECT_TRUE(result.exitCode == host::kExitOutputFailed || result.exitCode == host::kExitSystemRefused)
                     << result.exitCode << ": " << result.err;
                 EXPECT_TRUE(result.err.ends_with("plomf: out of memory\n") ||
                             result.err.ends_with(": Cannot allocate memory\n"))
                     << result.err;
                 // `at` moves to the character behind each newline, so every line is looked at.
                 // Each must begin with the seven characters "plomf: ", which text printed by a
                 // library or the runtime would not.
                 for (std::size_t at = 0; at < result.err.size(); at = result.err.find('\n', at) + 1)
                     EXPECT_EQ(result.err.compare(at, 7, "plomf: "), 0) << result.err;
             },
         .underSanitizers = false},
        {.what = "one output on a full disk, the others on a disk with room",
         .prepare =
             [](Scene& s) {
                 const fs::path disk = s.out / "disk";
                 fs::create_directory(disk);
                 // The smallest of the small disks, and only the trace is on it. The WAV and the
                 // states go to the out folder itself and must not suffer from the trace's
                 // failure.
                 ASSERT_EQ(::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=100k"), 0) << std::strerror(errno);
                 s.undos.push_back([disk] { ::umount(disk.c_str()); });
             },
         .options =
             [](const Scene& s) {
                 return Arguments{"--wav", s.in("a.wav"), "--state", s.in("s.jsonl"), "--trace", s.in("disk/t.trace")};
             },
         .signal = 0,
         .exitCode = host::kExitOutputFailed,
         .out = "",
         .err =
             [](const Scene& s) {
                 return "plomf: cannot write " + s.in("disk/t.trace") + ": No space left on device\n";
             },
         .finished = {"a.wav"},
         .check =
             [](const Scene& s) {
                 // Whole: as a run that writes them alone writes them.
                 TemporaryFolder alone;
                 // The reference run takes the scene's usual arguments too, so its WAV and states
                 // are the same bytes unless the failing trace disturbed them.
                 ASSERT_EQ(RunIntroProcess(s.dos.arguments({"--wav", (alone / "a.wav").string(), "--state",
                                                            (alone / "s.jsonl").string()}))
                               .exitCode,
                           0);
                 // Compared inside EXPECT_TRUE so that a failure prints the short note and not
                 // both files in full.
                 EXPECT_TRUE(ReadFile(s.out / "a.wav") == ReadFile(alone / "a.wav")) << "the WAV is cut short";
                 EXPECT_TRUE(ReadFile(s.out / "s.jsonl") == ReadFile(alone / "s.jsonl")) << "the states are cut short";
             },
         .asRoot = true},
        {.what = "an output name longer than a file name may be (256 bytes)",
         .prepare = none,
         .options =
             [](const Scene& s) {
                 // 252 + 4 = 256 bytes, one more than Linux allows in a name. The output before it
                 // must be left as it was.
                 return Arguments{"--wav", s.in("a.wav"), "--trace", s.in(std::string(252, 'n') + ".trc")};
             },
         .signal = 0,
         .exitCode = host::kExitCannotCreate,
         .out = "",
         .err =
             [](const Scene& s) {
                 return "plomf: cannot create " + s.in(std::string(252, 'n') + ".trc") + ": File name too long\n";
             }},
        {.what = "an output on a descriptor open for reading only",
         .prepare = [](const Scene& s) { WriteFile(s.out / "keep.txt", "kept\n"); },
         .options =
             [](const Scene& s) {
                 return Arguments{"--wav", s.in("a.wav"), "--trace", "/dev/stdin"};
             },
         .signal = 0,
         .exitCode = host::kExitCannotCreate,
         .out = "",
         .err =
             [](const Scene&) {
                 return std::string("plomf: cannot write /dev/stdin: it names a descriptor open for reading only\n");
             },
         .inChild =
             [](const Scene& s) {
                 // Standard input becomes a file opened for reading only. Its mode may well allow
                 // writing, so the run has to look at how the descriptor was opened. keep.txt is
                 // in the snapshot and must stay as it is.
                 const int keep = ::open((s.out / "keep.txt").c_str(), O_RDONLY);
                 if (keep < 0 || ::dup2(keep, STDIN_FILENO) < 0) ::_exit(126);
             }},
        {.what = "an output on another user's file in a sticky folder",
         .prepare =
             [](const Scene& s) {
                 OpenToNobody(s);
                 fs::create_directory(s.out / "shared");
                 // In a sticky folder a file may be renamed over or removed only by its owner, the
                 // folder's owner or root, even when the folder is writable by all.
                 fs::permissions(s.out / "shared", fs::perms::all | fs::perms::sticky_bit);
                 WriteFile(s.out / "shared/mine.wav", "root's, writable by all");
                 // The mode becomes 0666, so nobody may write into the file but may not replace
                 // it. A check of write permission alone would find nothing to object to and the
                 // run would fail only at its end.
                 fs::permissions(
                     s.out / "shared/mine.wav",
                     fs::perms::all & ~(fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec));
             },
         .options =
             [](const Scene& s) {
                 // The storyboard could be made, so the refusal of the WAV has to come before the
                 // earlier s.png is replaced.
                 return Arguments{"--storyboard", s.in("s.png"), "--wav", s.in("shared/mine.wav")};
             },
         .signal = 0,
         .exitCode = host::kExitCannotCreate,
         .out = "",
         .err =
             [](const Scene& s) {
                 return "plomf: cannot write " + s.in("shared/mine.wav") +
                        ": it is another user's, in a folder where only a file's owner may replace it (sticky); "
                        "choose another path\n";
             },
         .inChild = [](const Scene&) { BecomeNobody(); },
         .asRoot = true},
        {.what = "the state file on standard output, with the program's error report to write",
         .prepare =
             [](const Scene& s) {
                 fs::remove(s.dos.sample());
                 // Made empty beforehand because the log is opened without creating it. Any state
                 // line then makes it longer than it was, which is what IsFinished asks of a log.
                 WriteFile(s.out / "s.log", "");
             },
         .options =
             [](const Scene&) {
                 return Arguments{"--state", "/dev/stdout"};
             },
         .signal = 0,
         .exitCode = 2,
         .out = "",
         .err =
             [](const Scene& s) {
                 // Standard output carries the states here, so the program's report moves to
                 // standard error, ahead of the explanation. In the other cases it goes to
                 // standard output.
                 return "Runtime error 002 at 0000:0123.\nplomf: Lame.Snd not found in " +
                        s.dos.folder.path().string() +
                        " (the DOS current directory; use --dos-directory, or leave it out to use the program's own "
                        "files)\n";
             },
         .finished = {"s.log"},
         .inChild = [](const Scene& s) { AppendStandardOutputTo(s.out / "s.log"); },
         .check =
             [](const Scene& s) {
                 const std::string states = ReadFile(s.out / "s.log");
                 // The header, frames' lines and the end's, nothing else.
                 const auto stateLine = [&](std::size_t at) {
                     // A line is recognised by its start alone: the header by "schema", a frame by
                     // "frame" and the last line by "end_ns". The program's error report matches
                     // none of them.
                     for (const std::string_view start : {R"({"schema":)", R"({"frame":)", R"({"end_ns":)"})
                         if (states.compare(at, start.size(), start) == 0) return true;
                     return false;
                 };
                 for (std::size_t at = 0; at < states.size(); at = states.find('\n', at) + 1)
                     ASSERT_TRUE(stateLine(at)) << "not a state line: " << states.substr(at, 40);
             }},
        {.what = "the folder of an output re-pointed mid-run",
         .prepare =
             [](const Scene& s) {
                 MakeFifo(s.out / "trace.fifo");
                 fs::create_directory(s.out / "A");
                 fs::create_directory(s.out / "B");
                 // The output is named through dl, which leads to A when the run starts and to B
                 // when it ends.
                 fs::create_directory_symlink("A", s.out / "dl");
             },
         .options =
             [](const Scene& s) {
                 return Arguments{"--trace", s.in("trace.fifo"), "--wav", s.in("dl/x.wav")};
             },
         .signal = 0,
         .exitCode = 0,
         .out = "",
         .err = silent,
         .during =
             [](Scene& s, pid_t) {
                 // The first bytes of the trace show that the run has begun its outputs, so the
                 // link is changed between the start and the end of the WAV.
                 const int reader = ReadFirstBytes(s.out / "trace.fifo");
                 fs::remove(s.out / "dl");
                 fs::create_directory_symlink("B", s.out / "dl");
                 Drain(reader);
             },
         .check =
             [](const Scene& s) {
                 EXPECT_TRUE(IsPatchedWav(ReadFile(s.out / "A/x.wav"))) << "not in the folder it was begun in";
                 // B must hold nothing at all, neither the WAV nor a partial file.
                 EXPECT_TRUE(fs::is_empty(s.out / "B"));
             }},
        {.what = "the folder of an output renamed mid-run",
         .prepare =
             [](const Scene& s) {
                 MakeFifo(s.out / "trace.fifo");
                 fs::create_directory(s.out / "od");
             },
         .options =
             [](const Scene& s) {
                 return Arguments{"--trace", s.in("trace.fifo"), "--wav", s.in("od/x.wav")};
             },
         .signal = 0,
         .exitCode = 0,
         .out = "",
         .err = silent,
         .during =
             [](Scene& s, pid_t) {
                 const int reader = ReadFirstBytes(s.out / "trace.fifo");
                 // From here on od/x.wav names nothing. A run that finished its file by that path
                 // would fail, so it must hold on to the folder itself, which is now called od2.
                 fs::rename(s.out / "od", s.out / "od2");
                 Drain(reader);
             },
         .check = [](const Scene& s) { EXPECT_TRUE(IsPatchedWav(ReadFile(s.out / "od2/x.wav"))); }},
        {.what = "an output with another hard link",
         .prepare =
             [](const Scene& s) {
                 WriteFile(s.out / "a.trace", "old\n");
                 // Two names for one file. Putting a new file under a.trace would leave b.trace
                 // with the old text, so the run has to write into the existing file. Both names
                 // are listed as finished and the link count must still be 2.
                 fs::create_hard_link(s.out / "a.trace", s.out / "b.trace");
             },
         .options =
             [](const Scene& s) {
                 return Arguments{"--trace", s.in("a.trace")};
             },
         .signal = 0,
         .exitCode = 0,
         .out = "",
         .err = silent,
         .finished = {"a.trace", "b.trace"},
         .check =
             [](const Scene& s) { EXPECT_EQ(fs::hard_link_count(s.out / "a.trace"), 2u) << "the link is broken"; }},
        {.what = "another user's output replaced by root",
         .prepare =
             [](const Scene& s) {
                 // The file now belongs to user and group 65534. A new file made by root would be
                 // root's, so the owner has to be carried over when it is replaced.
                 ASSERT_EQ(::chown((s.out / "a.wav").c_str(), 65534, 65534), 0) << std::strerror(errno);
                 ::setxattr((s.out / "a.wav").c_str(), "trusted.note", "kept", 4, 0);
             },
         .options = aWav,
         .signal = 0,
         .exitCode = 0,
         .out = "",
         .err = silent,
         .finished = {"a.wav"},
         .check =
             [](const Scene& s) {
                 struct stat info {};
                 ASSERT_EQ(::stat((s.out / "a.wav").c_str(), &info), 0);
                 EXPECT_EQ(info.st_uid, 65534u);
                 EXPECT_EQ(info.st_gid, 65534u);
                 // Eight zeroed bytes for a value of four, so the text is terminated whatever
                 // getxattr fills in.
                 char note[8] = {};
                 // Where the folder's file system takes extended attributes at all.
                 if (::getxattr(s.out.path().c_str(), "trusted.none", nullptr, 0) < 0 && errno == ENOTSUP) return;
                 // The attribute was set in prepare without looking at the result, since not every
                 // file system takes it. By this point the folder is known to take them, so the
                 // note has to have moved to the new file.
                 EXPECT_EQ(::getxattr((s.out / "a.wav").c_str(), "trusted.note", note, sizeof note), 4);
                 EXPECT_STREQ(note, "kept");
             },
         .asRoot = true},
        {.what = "another run's output into the folder a run writes its frames into",
         .prepare = stalled,
         .options =
             [](const Scene& s) {
                 return Arguments{"--trace", s.in("trace.fifo"), "--frames", s.in("fr")};
             },
         .signal = 0,
         .exitCode = 0,
         .out = "",
         .err = silent,
         .during =
             [](Scene& s, pid_t) {
                 // The first run is under way and blocked on its trace, so it holds the folder fr.
                 // The second run can go to its end inside this step because none of its outputs
                 // is a pipe.
                 const int reader = ReadFirstBytes(s.out / "trace.fifo");
                 s.other = RunIntroProcess(s.dos.arguments({"--trace", s.in("fr/frame-000005.png")}));
                 Drain(reader);
             },
         .check =
             [](const Scene& s) {
                 EXPECT_EQ(s.other.exitCode, host::kExitCannotCreate);
                 // The frame's number is not the point: a file in that folder is refused while the
                 // other run is writing there, whether or not that frame exists yet.
                 EXPECT_EQ(s.other.err, "plomf: cannot create " + s.in("fr/frame-000005.png") +
                                            ": another run is writing frames into its folder\n");
                 // The file of that name must be the first run's frame and whole.
                 EXPECT_TRUE(IsCompletePng(ReadFile(s.out / "fr/frame-000005.png")));
             }},
        {.what = "a whole run's frames with a few dozen descriptors (ulimit -n 40)",
         .prepare = none,
         .options =
             [](const Scene& s) {
                 return Arguments{"--frames", s.in("fr")};
             },
         .signal = 0,
         .exitCode = 0,
         .out = "",
         .err = silent,
         .inChild = [](const Scene&) { Limit(RLIMIT_NOFILE, 40); },
         .check =
             [](const Scene& s) {
                 const auto frames = std::distance(fs::directory_iterator(s.out / "fr"), fs::directory_iterator());
                 // Far more frames than the 40 descriptors allowed, so a run that left even one
                 // open for each frame would have failed long before its end.
                 EXPECT_GT(frames, 500) << "the whole run's frames";
                 EXPECT_TRUE(IsCompletePng(ReadFile(s.out / "fr/frame-000000.png")));
             }},
        {.what = "no thread for the video encoder (ulimit -u)",
         .prepare = OpenToNobody,
         .options =
             [](const Scene& s) {
                 return Arguments{"--record", s.in("x.mp4")};
             },
         .signal = 0,
         .exitCode = host::kExitSystemRefused,
         .out = "",
         .err =
             [](const Scene& s) {
                 // The refusal comes from the encoder's library this time, and the message names
                 // it. The outcome is the same exit code as for the frame encoders.
                 return "plomf: cannot record " + s.in("x.mp4") +
                        ": the libx264 encoder cannot start: Resource temporarily unavailable (the limit of processes "
                        "or of memory is reached)\n";
             },
         .inChild =
             [](const Scene&) {
                 // The same two steps in the same order as for the frames: give up root, which the
                 // limit does not bind, then set the limit.
                 BecomeNobody();
                 Limit(RLIMIT_NPROC, 1);
             },
         .check = [](const Scene& s) { EXPECT_FALSE(fs::exists(s.out / "x.mp4")); },
         .asRoot = true,
         .underSanitizers = false},
        {.what = "frames into folders made under umask 777",
         .prepare = OpenToNobody,
         .options =
             [](const Scene& s) {
                 // Under umask 777 the folder n1 is made with mode 0, so making n2 inside it is
                 // refused. The run must then remove the n1 it has just made.
                 return Arguments{"--frames", s.in("n1/n2")};
             },
         .signal = 0,
         .exitCode = host::kExitCannotCreate,
         .out = "",
         .err = [](const Scene& s) { return "plomf: cannot create " + s.in("n1/n2") + ": Permission denied\n"; },
         .inChild =
             [](const Scene&) {
                 // Root passes over file modes and would succeed here, so a test run by root
                 // becomes nobody first. Any other user is bound by them already, and so the case
                 // does not ask for root.
                 BecomeNobody();
                 ::umask(0777);
             },
         .check = [](const Scene& s) { EXPECT_FALSE(fs::exists(s.out / "n1")) << "a folder left behind"; }},
        {.what = "no thread for the frames' encoders, in folders the run made",
         .prepare = OpenToNobody,
         .options =
             [](const Scene& s) {
                 // Three folders deep and none of them there before. When the encoders cannot
                 // start, all three have to go, and looking for n1 covers them all.
                 return Arguments{"--frames", s.in("n1/n2/n3")};
             },
         .signal = 0,
         .exitCode = host::kExitSystemRefused,
         .out = "",
         .err =
             [](const Scene&) {
                 return std::string(
                     "plomf: cannot start the frame encoders: Resource temporarily unavailable (the "
                     "limit of processes or of memory is reached)\n");
             },
         .inChild =
             [](const Scene&) {
                 BecomeNobody();
                 Limit(RLIMIT_NPROC, 1);
             },
         .check = [](const Scene& s) { EXPECT_FALSE(fs::exists(s.out / "n1")) << "a folder left behind"; },
         .asRoot = true,
         .underSanitizers = false},
        {.what = "frames into a folder that holds many frames of an earlier run",
         .prepare =
             [](const Scene& s) {
                 fs::create_directory(s.out / "frames");
                 // n + 10 runs from 30 down to 11, which makes frame-000030.png to
                 // frame-000011.png. The lowest is written last, so a message naming the first
                 // file made or found would not reliably give it.
                 for (int n = 20; n > 0; --n)
                     WriteFile(s.out / ("frames/frame-0000" + std::to_string(n + 10) + ".png"), "");
             },
         .options =
             [](const Scene& s) {
                 return Arguments{"--frames", s.in("frames")};
             },
         .signal = 0,
         .exitCode = host::kExitCannotCreate,
         .out = "",
         .err =
             [](const Scene& s) {
                 // The message has to name the lowest of the twenty, number 11, so that it is the
                 // same on every file system.
                 return "plomf: cannot write frames into " + s.in("frames") +
                        ": it already holds frames (frame-000011.png, ...) of an earlier run; remove them or choose "
                        "another folder\n";
             }},
        {.what = "the trace under a file size limit (ulimit -f)",
         .prepare = none,
         .options =
             [](const Scene& s) {
                 // By default a write past this limit kills the process with SIGXFSZ. Only when
                 // that signal is not fatal does the write fail with "File too large", the message
                 // expected here.
                 return Arguments{"--trace", s.in("t.trace")};
             },
         .signal = 0,
         .exitCode = host::kExitOutputFailed,
         .out = "",
         .err = [](const Scene& s) { return "plomf: cannot write " + s.in("t.trace") + ": File too large\n"; },
         .inChild = [](const Scene&) { Limit(RLIMIT_FSIZE, 100'000); },
         .check =
             [](const Scene& s) {
                 // As many whole lines as fit: more than the limit less one line.
                 const std::string trace = ReadFile(s.out / "t.trace");
                 // The limit is 100,000 bytes and a line is taken to be shorter than 1,000, so a
                 // trace cut back to its last whole line still has more than 99,000.
                 EXPECT_GT(trace.size(), 99'000u);
                 EXPECT_TRUE(trace.ends_with("\n")) << "whole lines";
             }},
        {.what = "the state file into a pipe whose reader leaves (SIGPIPE)",
         .prepare = [](const Scene& s) { MakeFifo(s.out / "s.fifo"); },
         .options =
             [](const Scene& s) {
                 // The reader takes the first bytes and leaves, so the next write meets a broken
                 // pipe. That must cost only the states: the WAV and the storyboard are expected
                 // whole, and the run must not be killed by SIGPIPE.
                 return Arguments{"--state", s.in("s.fifo"), "--wav", s.in("a.wav"), "--storyboard", s.in("s.png")};
             },
         .signal = 0,
         .exitCode = host::kExitOutputFailed,
         .out = "",
         .err = [](const Scene& s) { return "plomf: cannot write " + s.in("s.fifo") + ": Broken pipe\n"; },
         .finished = {"a.wav", "s.png"},
         .during = [](Scene& s, pid_t) { ::close(ReadFirstBytes(s.out / "s.fifo")); }},
        {.what = "a start written with leading zeros",
         .prepare = none,
         .options =
             [](const Scene& s) {
                 // The value is plain 1000, far below the largest allowed. Counting digits instead
                 // of reading the number would refuse it.
                 return Arguments{"--start-at", "00000000000000000000000001000", "--wav", s.in("a.wav")};
             },
         .signal = 0,
         .exitCode = 0,
         .out = "",
         .err = silent,
         .finished = {"a.wav"}},
        {.what = "a recording named by its extension alone",
         .prepare = none,
         .options =
             [](const Scene& s) {
                 // The name does end in .mp4, so it gets a message of its own and not the one
                 // about a wrong ending.
                 return Arguments{"--record", s.in(".mp4")};
             },
         .signal = 0,
         .exitCode = host::kExitCannotCreate,
         .out = "",
         .err =
             [](const Scene& s) {
                 return "plomf: cannot record " + s.in(".mp4") +
                        ": the name is only an extension; name the file, e.g. plomf.mp4\n";
             }},
        {.what = "options after --",
         .prepare = none,
         .options =
             [](const Scene&) {
                 // "--" has no special meaning to the program. It is listed with what follows it,
                 // and no trace named x may be made.
                 return Arguments{"--", "--trace", "x"};
             },
         .signal = 0,
         .exitCode = host::kExitUsage,
         .out = "",
         .err =
             [](const Scene&) {
                 return std::string(
                     "plomf: arguments the program does not take: -- --trace x (plomf --help lists the options)\n");
             }},
        {.what = "an output option given twice",
         .prepare = none,
         .options =
             [](const Scene& s) {
                 // The two values differ, so taking either one would silently drop an output.
                 // Neither file may be touched.
                 return Arguments{"--wav", s.in("a.wav"), "--wav", s.in("b.wav")};
             },
         .signal = 0,
         .exitCode = host::kExitUsage,
         .out = "",
         .err =
             [](const Scene&) {
                 return std::string(
                     "plomf: --wav is given more than once; give it once (plomf --help lists the options)\n");
             }},
        {.what = "--help onto a full disk",
         .prepare = none,
         .options = [](const Scene&) { return Arguments{"--help"}; },
         .signal = 0,
         .exitCode = host::kExitOutputFailed,
         .out = "",
         .err =
             [](const Scene&) {
                 // The text fits in a buffer, so the failure may show only when it is flushed. The
                 // run has to notice that too and not end with 0.
                 return std::string("plomf: cannot write the help to standard output: No space left on device\n");
             },
         .withDosDirectory = false,
         .inChild = [](const Scene&) { StandardOutputOnAFullDisk(); }},
        {.what = "--version onto a full disk",
         .prepare = none,
         .options = [](const Scene&) { return Arguments{"--version"}; },
         .signal = 0,
         .exitCode = host::kExitOutputFailed,
         .out = "",
         .err =
             [](const Scene&) {
                 return std::string("plomf: cannot write the version to standard output: No space left on device\n");
             },
         .withDosDirectory = false,
         .inChild = [](const Scene&) { StandardOutputOnAFullDisk(); }},
        {.what = "the sample beside another of its name in another case",
         .prepare = [](const Scene& s) { fs::copy_file(s.dos.sample(), s.dos.folder / "LAME.SND"); },
         .options = aWav,
         .signal = 0,
         .exitCode = host::kExitUsage,
         .out = "",
         .err =
             [](const Scene& s) {
                 // The two files exist side by side only where the file system tells case apart.
                 // Their bytes are the same, but the run refuses all the same, as the names alone
                 // are ambiguous to DOS.
                 return "plomf: " + s.dos.folder.path().string() +
                        " holds both Lame.Snd and LAME.SND, which DOS cannot tell apart (its names match in any "
                        "case); keep one of them\n";
             }},
        {.what = "a recording in a folder named as an FFmpeg protocol (file:)",
         .prepare = [](const Scene& s) { fs::create_directory(s.out / "file:"); },
         .options =
             [](const Scene&) {
                 // The path is relative to the out folder, where a folder called "file:" was made.
                 // Handed to FFmpeg as it stands, it would be read as the file protocol with the
                 // path /y.mkv.
                 return Arguments{"--start-at", "1000", "--record", "file:/y.mkv"};
             },
         .signal = 0,
         .exitCode = 0,
         .out = "",
         .err = silent,
         .inOutFolder = true,
         .check = [](const Scene& s) { recording_test::ExpectRecordingOfRun(s.in("file:/y.mkv"), 0); }},
        {.what = "a recording through a link to standard output, which appends to a log",
         .prepare =
             [](const Scene& s) {
                 // "precious\n" is 9 bytes long, and check looks at offset 9 for the four bytes
                 // every Matroska file begins with.
                 WriteFile(s.out / "run.log", "precious\n");
                 // The link's own name supplies the .mkv that picks the format, while the data
                 // goes to wherever standard output leads.
                 fs::create_symlink("/dev/stdout", s.out / "o.mkv");
             },
         .options =
             [](const Scene& s) {
                 return Arguments{"--start-at", "1000", "--record", s.in("o.mkv")};
             },
         .signal = 0,
         .exitCode = 0,
         .out = "",
         .err = silent,
         .finished = {"run.log"},
         .inChild = [](const Scene& s) { AppendStandardOutputTo(s.out / "run.log"); },
         .check = [](const Scene& s) { EXPECT_EQ(ReadFile(s.out / "run.log").substr(9, 4), "\x1a\x45\xdf\xa3"); }},
    };
    return {std::begin(cases), std::end(cases)};
}

// A case's words as one name: "SIGKILL mid-run" as SIGKILLMidRun.
std::string NameOf(std::string_view what) {
    // GoogleTest accepts only letters, digits and underscores in a test's name and wants each name
    // once. Two rows whose words differ only in punctuation or in a word's first capital would
    // clash.
    std::string name;
    bool wordStarts = true;
    for (const char c : what) {
        // The cast matters because isalnum is undefined for negative values, which a plain char
        // can have. Anything that is no letter or digit is dropped and only marks that a word
        // begins: "--help onto a full disk" becomes HelpOntoAFullDisk.
        if (!std::isalnum(static_cast<unsigned char>(c))) {
            wordStarts = true;
            continue;
        }
        // Only a word's first letter is changed, so SIGKILL keeps its capitals.
        name += wordStarts ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
        wordStarts = false;
    }
    return name;
}

// A row shows as its case, not as its bytes.
void PrintTo(const Case& c, std::ostream* out) { *out << c.what; }

class OutputSafety : public testing::TestWithParam<Case> {};

// No case loses or tears a file, and each says what went wrong in one line.
TEST_P(OutputSafety, KeepsEveryFileWholeAndSaysWhatWentWrong) {
    const Case& c = GetParam();
    // Both skips come before the scene is made, so a skipped case mounts nothing and creates no
    // files.
    if (c.asRoot && ::geteuid() != 0) GTEST_SKIP() << "needs root: " << c.what;
    if (kSanitized && !c.underSanitizers) GTEST_SKIP() << "not under the sanitizers: " << c.what;
    Scene scene;
    // These texts are no valid WAV, PNG or mp4. A file still holding its text was therefore left
    // alone, and one that passes IsFinished was really written by the run.
    for (const char* name : {"a.wav", "s.png", "r.mp4"}) WriteFile(scene.out / name, std::string("earlier ") + name);
    c.prepare(scene);
    // Taken after prepare and before the run starts, so it holds the case's own files and none of
    // the run's.
    const std::map<fs::path, std::string> before = Snapshot(scene);

    // Used as it stands only when the case leaves out the scene's DOS folder; otherwise the next
    // line replaces the whole list.
    std::vector<std::string> arguments{"--headless", "--machine", "host", "--time-of-day", "12:34:56.78"};
    if (c.withDosDirectory) arguments = scene.dos.arguments();
    // Has to follow the choice of the list, as either one may contain the flag.
    if (!c.headless) std::erase(arguments, "--headless");
    for (const std::string& option : c.options(scene)) arguments.push_back(option);
    bool ended = false;
    // The first function runs in the test's process beside the run and gets its process number.
    // The second runs in the new process before the intro starts, so what it closes, limits or
    // changes there does not touch the test.
    const auto result = RunIntroProcess(
        arguments,
        [&](pid_t child) {
            if (c.during) {
                c.during(scene, child);
            } else if (c.signal) {
                // The trace's first bytes come once the intro runs; the
                // run then waits for the pipe until the signal has come.
                const int reader = ::open((scene.out / "trace.fifo").c_str(), O_RDONLY);
                char buffer[65536];
                EXPECT_GT(::read(reader, buffer, sizeof buffer), 0);
                // Gives the run time to fill the pipe again and block on it, so the signal meets a
                // run that is waiting.
                std::this_thread::sleep_for(50ms);
                ::kill(child, c.signal);
                // Reading on lets a run that handles the signal write the rest and finish. After
                // SIGKILL the writer is gone and read soon gives 0.
                while (::read(reader, buffer, sizeof buffer) > 0) {
                }
                ::close(reader);
            }
            // Asked on every path, also when the case did nothing meanwhile, so a run that never
            // ends fails the test and does not hang it.
            ended = EndsWithin(child, 10s);
        },
        [&] {
            // The signals as a terminal's job has them, whatever the test's own runner ignores.
            for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) ::signal(signal, SIG_DFL);
            // The case's own step comes last so that it can override what was set before it: the
            // nohup case ignores SIGHUP again after it was reset to its default.
            if (c.inOutFolder && ::chdir(scene.out.path().c_str()) != 0) ::_exit(126);
            if (c.inChild) c.inChild(scene);
        });
    // Stops the test here, because the files of a run that had to be cut off say nothing about how
    // it ends.
    ASSERT_TRUE(ended) << "the run hung";
    if (c.ended) {
        c.ended(result);
    } else {
        EXPECT_EQ(result.exitCode, c.exitCode);
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(result.err, c.err(scene));
    }

    for (const auto& [path, bytes] : before) {
        SCOPED_TRACE(path.string());
        // Only files directly in the out folder can be listed as finished or gone. One of the same
        // name in a subfolder or in the DOS folder must always keep its bytes.
        const bool inOut = path.parent_path() == scene.out.path();
        if (inOut && c.gone.contains(path.filename().string())) {
            EXPECT_FALSE(fs::exists(path)) << "left in place";
            continue;
        }
        // Checked before the file is read, and fatal, as there is nothing to compare once the file
        // is gone or has become something else.
        ASSERT_TRUE(fs::is_regular_file(path)) << "an earlier file is gone";
        const std::string now = Contents(path);
        // The earlier bytes are passed along because a log is finished only if it still starts
        // with them.
        if (inOut && c.finished.contains(path.filename().string()))
            EXPECT_TRUE(IsFinished(path, now, bytes)) << "not finished: " << now.size() << " bytes";
        else
            EXPECT_EQ(now, bytes) << "changed";
    }
    // Called while the scene still stands, so a check can read files on a mounted disk.
    if (c.check) c.check(scene);
    if (c.signal == SIGKILL) {
        // A killed run cannot clean up after itself, so leftovers are expected. Finding none would
        // mean that the signal came too early and the case tested nothing.
        EXPECT_FALSE(PartialFiles(scene).empty()) << "the run was killed before it created its outputs";
        // Any later run that writes into the folder has to clear away the dead run's partial
        // files. The check after this one then finds none.
        ASSERT_EQ(RunIntroProcess(scene.dos.arguments({"--wav", scene.in("next.wav")})).exitCode, 0);
    }
    // Files that were there before the run are left out, so the ones planted in prepare do not
    // count. A failure prints the paths that remain.
    EXPECT_EQ(PartialFiles(scene, before), std::vector<fs::path>{}) << "partial files left behind";
}

INSTANTIATE_TEST_SUITE_P(Cases, OutputSafety, testing::ValuesIn(OutputCases()),
                         [](const testing::TestParamInfo<Case>& row) { return NameOf(row.param.what); });

}  // namespace

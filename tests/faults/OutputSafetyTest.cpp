// Runs that could lose a file: outputs on one file or on the program's own
// files, an output that cannot be created after one that could, a run killed
// or hung up on mid-way, pipes where the program's files should be, empty
// option values, a run from a folder without the data files. Each case checks
// the exit code, what the run wrote on standard output and standard error,
// and that every file that was there before is byte for byte as it was,
// unless the run finished it as one of its outputs.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <set>
#include <thread>

#include "FaultRun.h"
#include "host/native/cli/ExitCodes.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using faults_test::DosFolder;
using faults_test::IsCompletePng;
using faults_test::IsPatchedWav;
using host_test::EndsWithin;
using host_test::ReadFile;
using host_test::RunIntroProcess;
using host_test::TemporaryFolder;
using host_test::WriteFile;

constexpr const char* kPartialPrefix = ".intro-partial-";

struct Scene {
    // A sample large enough that loading it alone traces more than the
    // trace's buffer holds, so the trace reaches its pipe while the intro runs.
    DosFolder dos{std::string(40'000, '\x90')};
    TemporaryFolder out;
    std::string in(const std::string& name) const { return (out / name).string(); }
    std::string dosFile(const std::string& name) const { return (dos.folder / name).string(); }
};

// Every regular file under the folders, by path, with its bytes.
std::map<fs::path, std::string> Snapshot(const Scene& scene) {
    std::map<fs::path, std::string> files;
    for (const fs::path& top : {scene.dos.folder.path(), scene.out.path()})
        for (const auto& entry : fs::recursive_directory_iterator(top))
            if (entry.is_regular_file() && !entry.is_symlink()) files[entry.path()] = ReadFile(entry.path());
    return files;
}

std::vector<fs::path> PartialFiles(const Scene& scene) {
    std::vector<fs::path> partials;
    for (const auto& entry : fs::recursive_directory_iterator(scene.out.path()))
        if (entry.path().filename().string().starts_with(kPartialPrefix)) partials.push_back(entry.path());
    return partials;
}

// A finished output of its kind: a WAV whose header matches its data, a whole
// PNG, an mp4 with its index.
bool IsFinished(const fs::path& path, const std::string& bytes) {
    if (path.extension() == ".wav") return IsPatchedWav(bytes);
    if (path.extension() == ".png") return IsCompletePng(bytes);
    if (path.extension() == ".mp4") return bytes.compare(4, 4, "ftyp") == 0 && bytes.find("moov") != std::string::npos;
    return false;
}

void MakeFifo(const fs::path& path) {
    fs::remove(path);
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
}

// The outputs of a run that is certainly still going when a signal comes:
// its trace goes into a pipe that is read from only a little before the signal.
std::vector<std::string> OutputsOfAStalledRun(const Scene& s) {
    return {"--trace", s.in("trace.fifo"), "--wav", s.in("a.wav"), "--storyboard", s.in("s.png"), "--record",
            s.in("r.mp4")};
}

struct Case {
    const char* what;
    std::function<void(const Scene&)> prepare;  // beyond the earlier outputs every case has
    std::function<std::vector<std::string>(const Scene&)> options;
    int signal;    // sent mid-run (0: none)
    int exitCode;  // -1: killed
    std::string out;
    std::function<std::string(const Scene&)> err;
    std::set<std::string> finished = {};  // earlier outputs the run replaces with finished ones
    bool inOutFolder = false;             // the run's working folder (else the test's)
    bool withDosDirectory = true;         // the scene's DOS folder, else as the options say
};

TEST(OutputSafety, NoCaseLosesOrTearsAFileAndEachSaysWhatWentWrongInOneLine) {
    const auto none = [](const Scene&) {};
    const auto stalled = [](const Scene& s) { MakeFifo(s.out / "trace.fifo"); };
    const Case cases[] = {
        {"two outputs on one file",
         none,
         [](const Scene& s) { return std::vector<std::string>{"--wav", s.in("a.wav"), "--trace", s.in("a.wav")}; },
         0, host::kExitUsage, "",
         [](const Scene& s) {
             return "intro: --trace " + s.in("a.wav") + " and --wav " + s.in("a.wav") +
                    " are the same file; give each output its own\n";
         }},
        {"two outputs on one file, through a link",
         [](const Scene& s) { fs::create_symlink(s.out / "s.png", s.out / "link.png"); },
         [](const Scene& s) {
             return std::vector<std::string>{"--storyboard", s.in("s.png"), "--wav", s.in("link.png")};
         },
         0, host::kExitUsage, "",
         [](const Scene& s) {
             return "intro: --wav " + s.in("link.png") + " and --storyboard " + s.in("s.png") +
                    " are the same file; give each output its own\n";
         }},
        {"two outputs on one file, one named relative to the working folder",
         none,
         [](const Scene& s) { return std::vector<std::string>{"--wav", "a.wav", "--record", s.in("./a.wav")}; },
         0, host::kExitUsage, "",
         [](const Scene& s) {
             return "intro: --wav a.wav and --record " + s.in("./a.wav") + " are the same file; give each output its own\n";
         },
         {}, true},
        {"an output on the sample",
         none,
         [](const Scene& s) { return std::vector<std::string>{"--wav", s.dosFile("Lame.Snd")}; },
         0, host::kExitUsage, "",
         [](const Scene& s) {
             return "intro: --wav " + s.dosFile("Lame.Snd") + " would overwrite " + s.dosFile("Lame.Snd") +
                    ", the program's Lame.Snd; choose another path\n";
         }},
        {"an output on the driver file under drive C:",
         [](const Scene& s) {
             fs::create_directories(s.out / "c/KQ/Graph");
             fs::copy_file(s.dos.folder / "EGAVGA.BGI", s.out / "c/KQ/Graph/EGAVGA.BGI");
         },
         [](const Scene& s) {
             return std::vector<std::string>{"--drive-c", s.in("c"), "--trace", s.in("c/KQ/Graph/EGAVGA.BGI")};
         },
         0, host::kExitUsage, "",
         [](const Scene& s) {
             return "intro: --trace " + s.in("c/KQ/Graph/EGAVGA.BGI") + " would overwrite " +
                    s.in("c/KQ/Graph/EGAVGA.BGI") + ", the program's C:\\KQ\\Graph\\EGAVGA.BGI; choose another path\n";
         }},
        {"an existing output, then one that cannot be recorded",
         none,
         [](const Scene& s) { return std::vector<std::string>{"--wav", s.in("a.wav"), "--record", s.in("x.avi")}; },
         0, host::kExitCannotCreate, "",
         [](const Scene& s) {
             return "intro: cannot record " + s.in("x.avi") + ": the video file name must end in .mp4 or .mkv\n";
         }},
        {"an existing output, then one in a missing folder",
         none,
         [](const Scene& s) {
             return std::vector<std::string>{"--wav", s.in("a.wav"), "--storyboard", s.in("missing/s.png")};
         },
         0, host::kExitCannotCreate, "",
         [](const Scene& s) { return "intro: cannot create " + s.in("missing/s.png") + ": No such file or directory\n"; }},
        {"frames into a folder that holds an earlier run's frames",
         [](const Scene& s) {
             fs::create_directory(s.out / "frames");
             WriteFile(s.out / "frames/frame-000000.png", "an earlier run's frame");
         },
         [](const Scene& s) { return std::vector<std::string>{"--wav", s.in("a.wav"), "--frames", s.in("frames")}; },
         0, host::kExitCannotCreate, "",
         [](const Scene& s) {
             return "intro: cannot write frames into " + s.in("frames") +
                    ": it already holds frames (frame-000000.png, ...) of an earlier run; remove them or choose "
                    "another folder\n";
         }},
        {"an output through a link replaces the file it points at",
         [](const Scene& s) { fs::create_symlink("a.wav", s.out / "link.wav"); },
         [](const Scene& s) { return std::vector<std::string>{"--wav", s.in("link.wav")}; },
         0, 0, "", [](const Scene&) { return ""; }, {"a.wav"}},
        {"SIGKILL mid-run", stalled, OutputsOfAStalledRun, SIGKILL, -1, "", [](const Scene&) { return ""; }},
        {"SIGHUP mid-run", stalled, OutputsOfAStalledRun, SIGHUP, 255, "", [](const Scene&) { return ""; },
         {"a.wav", "s.png", "r.mp4"}},
        {"a pipe as the driver file",
         [](const Scene& s) { MakeFifo(s.dos.folder / "EGAVGA.BGI"); },
         [](const Scene& s) { return std::vector<std::string>{"--wav", s.in("a.wav")}; },
         0, 1, "BGI Error: Graphics not initialized (use InitGraph)\n",
         [](const Scene& s) {
             return "intro: " + s.dosFile("EGAVGA.BGI") +
                    " is not a regular file (a pipe, socket or device), which the program's files must be\n";
         },
         {"a.wav"}},
        {"a pipe as the sample",
         [](const Scene& s) { MakeFifo(s.dos.sample()); },
         [](const Scene& s) { return std::vector<std::string>{"--wav", s.in("a.wav")}; },
         0, 5, "Runtime error 005 at 0000:0123.\n",
         [](const Scene& s) {
             return "intro: " + s.dosFile("Lame.Snd") +
                    " is not a regular file (a pipe, socket or device), which the program's files must be\n";
         },
         {"a.wav"}},
        {"a driver file in neither place it is sought",
         [](const Scene& s) {
             fs::remove(s.dos.folder / "EGAVGA.BGI");
             fs::create_directory(s.out / "c");
         },
         [](const Scene& s) { return std::vector<std::string>{"--drive-c", s.in("c"), "--wav", s.in("a.wav")}; },
         0, 1, "BGI Error: Graphics not initialized (use InitGraph)\n",
         [](const Scene& s) {
             return "intro: EGAVGA.BGI not found in " + s.in("c/KQ/Graph") + " (drive C:) nor in " +
                    s.dos.folder.path().string() +
                    " (the DOS current directory); use --drive-c or --dos-directory, or leave them out to use the "
                    "program's own files\n";
         },
         {"a.wav"}},
        {"an empty folder for the frames",
         none,
         [](const Scene& s) { return std::vector<std::string>{"--wav", s.in("a.wav"), "--frames", ""}; },
         0, host::kExitUsage, "",
         [](const Scene&) { return "intro: --frames: an empty value is not allowed (intro --help lists the options)\n"; }},
        {"an empty DOS directory",
         none,
         [](const Scene& s) { return std::vector<std::string>{"--wav", s.in("a.wav"), "--dos-directory", ""}; },
         0, host::kExitUsage, "",
         [](const Scene&) {
             return "intro: --dos-directory: an empty value is not allowed (intro --help lists the options)\n";
         }},
        {"a run in a folder without the data files, which is the DOS directory",
         none,
         [](const Scene& s) { return std::vector<std::string>{"--dos-directory", ".", "--wav", s.in("a.wav")}; },
         0, 2, "Runtime error 002 at 0000:0123.\n",
         [](const Scene& s) {
             const std::string folder = fs::canonical(s.out.path()).string();
             return "intro: EGAVGA.BGI not found on drive C: (none is given) nor in " + folder +
                    " (the DOS current directory); use --drive-c or --dos-directory, or leave them out to use the "
                    "program's own files\n"
                    "intro: Lame.Snd not found in " + folder +
                    " (the DOS current directory; use --dos-directory, or leave it out to use the program's own "
                    "files)\n";
         },
         {"a.wav"}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Scene scene;
        for (const char* name : {"a.wav", "s.png", "r.mp4"}) WriteFile(scene.out / name, std::string("earlier ") + name);
        c.prepare(scene);
        const std::map<fs::path, std::string> before = Snapshot(scene);

        std::vector<std::string> arguments{"--headless", "--machine", "host", "--time-of-day", "12:34:56.78"};
        if (c.withDosDirectory) arguments = scene.dos.arguments();
        for (const std::string& option : c.options(scene)) arguments.push_back(option);
        bool ended = false;
        const auto result = RunIntroProcess(
            arguments,
            [&](pid_t child) {
                if (c.signal) {
                    // The trace's first bytes come once the intro runs; the
                    // run then waits for the pipe until the signal has come.
                    const int reader = ::open((scene.out / "trace.fifo").c_str(), O_RDONLY);
                    char buffer[65536];
                    EXPECT_GT(::read(reader, buffer, sizeof buffer), 0);
                    std::this_thread::sleep_for(50ms);
                    ::kill(child, c.signal);
                    while (::read(reader, buffer, sizeof buffer) > 0) {
                    }
                    ::close(reader);
                }
                ended = EndsWithin(child, 10s);
            },
            [&] {
                if (c.inOutFolder && ::chdir(scene.out.path().c_str()) != 0) ::_exit(126);
            });
        ASSERT_TRUE(ended) << "the run hung";
        EXPECT_EQ(result.exitCode, c.exitCode);
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(result.err, c.err(scene));

        for (const auto& [path, bytes] : before) {
            SCOPED_TRACE(path.string());
            ASSERT_TRUE(fs::is_regular_file(path)) << "an earlier file is gone";
            const std::string now = ReadFile(path);
            if (path.parent_path() == scene.out.path() && c.finished.contains(path.filename().string()))
                EXPECT_TRUE(IsFinished(path, now)) << "not finished: " << now.size() << " bytes";
            else
                EXPECT_EQ(now, bytes) << "changed";
        }
        if (c.signal == SIGKILL) {
            EXPECT_FALSE(PartialFiles(scene).empty()) << "the run was killed before it created its outputs";
            ASSERT_EQ(RunIntroProcess(scene.dos.arguments({"--wav", scene.in("next.wav")})).exitCode, 0);
        }
        EXPECT_EQ(PartialFiles(scene), std::vector<fs::path>{}) << "partial files left behind";
    }
}

}  // namespace

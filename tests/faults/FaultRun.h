#pragma once
// What the fault tests share: a DOS folder to run in, the intro run in
// process on a host drive with a chosen file opener, and checks that an
// output file is whole.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "host/IntroProcess.h"
#include "host/native/files/HostDrive.h"

namespace faults_test {

// A DOS current directory holding the driver file the build made and, unless
// given none, the sample file with these bytes.
struct DosFolder {
    explicit DosFolder(std::optional<std::string> sample = std::string(4000, '\x90'));
    // The arguments of a short headless run in this folder, then `more`.
    std::vector<std::string> arguments(const std::vector<std::string>& more = {}) const;
    std::filesystem::path sample() const { return folder / "Lame.Snd"; }

    host_test::TemporaryFolder folder;
};

// What a run in process gave: the exit code and what the program wrote to the screen.
struct InProcessRun {
    int exitCode = -1;
    std::string screen;
};

// Runs the whole intro in this process on the host profile, its files found
// in `folder` through `opener`.
InProcessRun RunIntroInProcess(const std::filesystem::path& folder, host::HostFileOpener& opener);

// True when `bytes` are a whole PNG: signature, chunks to the end, IEND last.
bool IsCompletePng(const std::string& bytes);
// True when `bytes` are a WAV whose header sizes match the file's length.
bool IsPatchedWav(const std::string& bytes);

}  // namespace faults_test

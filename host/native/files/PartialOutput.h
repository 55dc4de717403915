#pragma once
// Where an output is written until it is complete. A new file, or one that
// replaces a regular file, is written as ".intro-partial-PID.NAME" in NAME's
// own folder (the extension kept, for writers that go by it) and renamed over
// NAME once complete, so NAME holds either its previous content or the whole
// new one, whatever happens to the run. An existing NAME that is not a
// regular file (a pipe, a device) is written directly: there is nothing to
// keep. A NAME that is a symbolic link is followed: the file it points at is
// replaced, the link stays. A partial file left by a run that was killed is removed by the next
// run that writes into the same folder.

#include <filesystem>
#include <optional>

namespace host {

class PartialOutput {
public:
    explicit PartialOutput(std::filesystem::path finalPath);
    // Removes the partial file unless it was committed.
    ~PartialOutput();
    PartialOutput(const PartialOutput&) = delete;
    PartialOutput& operator=(const PartialOutput&) = delete;

    // Where to write now.
    const std::filesystem::path& writingPath() const { return writing_; }
    // Where the output belongs, the name every message gives.
    const std::filesystem::path& finalPath() const { return final_; }
    // Puts the complete file (already closed, or `fd` still open to be synced)
    // under its own name; 0 or the errno value.
    int commit(int fd = -1);
    // Puts the complete file under its own name without syncing it, for a
    // caller that has already made it durable (SyncFileSystemOf); 0 or the
    // errno value.
    int commitSynced();

private:
    std::filesystem::path final_;
    std::filesystem::path target_;  // final_, its links followed
    std::filesystem::path writing_;
    bool direct_;
    bool done_ = false;
};

// The output a partial file stands for, when `path` is one.
std::optional<std::filesystem::path> FinalPathOfPartial(const std::filesystem::path& path);

// Makes everything written to the file system that holds `folder` durable at
// once: one journal commit for many files instead of one each; 0 or the
// errno value.
int SyncFileSystemOf(const std::filesystem::path& folder);

// Removes the partial files in `folder` whose run is no longer going.
void RemovePartialsOfEndedRuns(const std::filesystem::path& folder);

}  // namespace host

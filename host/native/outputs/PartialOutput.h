#pragma once
// Where an output is written until it is complete. A new file, or one that
// replaces a regular file, is written as ".plomf-partial-RANDOM.NAME" in
// NAME's own folder (RANDOM: 16 hexadecimal digits, unique in the folder
// whatever runs, hosts or PID namespaces share it; NAME shortened when the
// whole would be too long, its extension kept for writers that go by it) and
// renamed over NAME once complete, so NAME holds either its previous content
// or the whole new one, whatever happens to the run. The new file gets the
// mode of the one it replaces. The run holds a lock (flock) on each partial
// file while it lives, so another run's cleanup never takes a live one.
//
// Written directly instead: an existing NAME that is not a regular file (a
// pipe, a device), and a NAME that names an open descriptor of the process
// (/dev/stdout, /dev/fd/N, /proc/self/fd/N), which is written through that
// descriptor, at its position or appended, as it was opened. A NAME that is
// a symbolic link is followed: the file it points at is replaced, or made
// when it does not exist yet, and the link stays; a loop of links is refused. An existing regular NAME that may not be
// written (for root: that nobody may write) is refused.

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace host {

class PartialOutput {
public:
    // Opens what `finalPath` is written through; 0, or the errno value
    // (or one of OutputFailure.h's). A writer of many files in one folder,
    // which it holds, passes that folder's descriptor (`folderFd`, kept open
    // by it) instead of one for each; `finalPath` then lies in that folder.
    static int Open(const std::filesystem::path& finalPath, std::unique_ptr<PartialOutput>& partial, int folderFd = -1);
    // Removes the partial file unless it was put in place.
    ~PartialOutput();
    PartialOutput(const PartialOutput&) = delete;
    PartialOutput& operator=(const PartialOutput&) = delete;

    // The descriptor to write through, open until the output is put in place
    // (or closeWritten()).
    int fd() const { return fd_; }
    // Where the output belongs, the name every message gives.
    const std::filesystem::path& finalPath() const { return final_; }
    // Whether what is written can be written over later: a regular file not
    // opened to append. Its output then begins at startOffset().
    bool seekable() const { return seekable_; }
    std::uint64_t startOffset() const { return startOffset_; }
    // Whether the partial file was removed, or replaced under its name, by
    // someone else while the run wrote it.
    bool lost() const;
    // Makes the complete file durable and puts it under its own name; 0 or
    // the errno value (kPartialFileLost when it was lost). Closes it.
    int commit();
    // The same without the sync, for a caller that has already made it
    // durable (SyncFileSystemOf).
    int commitSynced();
    // Closes the descriptor of a partial file that is written whole, for a
    // writer of many files that puts them in place later; its lock goes
    // with it, so that writer's folder must be held otherwise (FrameFolder).
    void closeWritten();

private:
    PartialOutput(std::filesystem::path finalPath, int fd);
    // Makes the locked partial file of `target` (`finalPath` with its links
    // followed), which replaces the file `existing` describes, or a new one.
    static int MakePartial(const std::filesystem::path& finalPath, const std::filesystem::path& target,
                           const struct stat* existing, int folderFd, std::unique_ptr<PartialOutput>& partial);
    int putInPlace(bool sync);
    // Whether the run made a partial file (else it writes directly).
    bool made() const { return folderFd_ >= 0; }

    std::filesystem::path final_;
    int fd_;
    int folderFd_ = -1;  // the folder the partial file lies in, wherever it is moved to
    bool ownsFolder_ = false;
    std::string partialName_;
    std::string targetName_;  // the name it takes there, final_'s links followed
    struct stat made_ {};     // the partial file as made, to tell it from another of its name
    bool inPlace_ = false;    // written over the target in place, for its other hard links
    bool seekable_ = false;
    std::uint64_t startOffset_ = 0;
    bool done_ = false;
};

// `path` with the links it ends in followed, as far as they lead, in
// `target`: the file an output through them replaces or creates. 0, or the
// errno value (ELOOP for a loop).
int FollowLinks(const std::filesystem::path& path, std::filesystem::path& target);

// The descriptor of this process that `path` names through /proc/self/fd
// (as /dev/stdout and /dev/fd/N do), if it names one, open or not.
std::optional<int> DescriptorNamedBy(const std::filesystem::path& path);

// Makes everything written to the file system that holds the folder open as
// `folderFd` durable at once: one journal commit for many files instead of
// one each; 0 or the errno value.
int SyncFileSystemOf(int folderFd);

// Removes the partial files in `folder` that no run holds any more: only
// names of the exact form above, and only files whose lock it can take.
void RemovePartialsOfEndedRuns(const std::filesystem::path& folder);

}  // namespace host

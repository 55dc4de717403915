#include "host/native/files/PartialOutput.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <string>
#include <string_view>

namespace host {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kPrefix = ".intro-partial-";

bool IsOtherThanRegularFile(const fs::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode);
}

// The run's process id and the output's name in a partial file's name.
bool SplitPartialName(std::string_view name, pid_t& pid, std::string_view& output) {
    if (!name.starts_with(kPrefix)) return false;
    name.remove_prefix(kPrefix.size());
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), pid);
    if (error != std::errc() || end == name.data() || end == name.data() + name.size() || *end != '.') return false;
    output = name.substr(static_cast<std::size_t>(end - name.data()) + 1);
    return !output.empty();
}

// `path` with every symbolic link in it followed, as far as they lead.
fs::path Followed(const fs::path& path) {
    std::error_code error;
    if (!fs::is_symlink(path, error)) return path;
    const fs::path target = fs::weakly_canonical(path, error);
    return error ? path : target;
}

}  // namespace

PartialOutput::PartialOutput(fs::path finalPath)
    : final_(std::move(finalPath)), target_(Followed(final_)), direct_(IsOtherThanRegularFile(target_)) {
    writing_ = target_;
    if (!direct_)
        writing_.replace_filename(std::string(kPrefix) + std::to_string(::getpid()) + "." +
                                  target_.filename().string());
}

PartialOutput::~PartialOutput() {
    if (!done_ && !direct_) ::unlink(writing_.c_str());
}

int PartialOutput::commit(int fd) {
    done_ = true;
    if (direct_) return 0;
    // On disk before it takes the name, so even a power cut leaves the old file or the new one.
    const int own = fd >= 0 ? -1 : ::open(writing_.c_str(), O_RDONLY | O_CLOEXEC);
    const int error = ::fsync(fd >= 0 ? fd : own) == 0 ? 0 : errno;
    if (own >= 0) ::close(own);
    if (error) {
        ::unlink(writing_.c_str());
        return error;
    }
    return commitSynced();
}

int PartialOutput::commitSynced() {
    done_ = true;
    if (direct_) return 0;
    if (::rename(writing_.c_str(), target_.c_str()) == 0) return 0;
    const int error = errno;
    ::unlink(writing_.c_str());
    return error;
}

int SyncFileSystemOf(const fs::path& folder) {
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    const int error = ::syncfs(fd) == 0 ? 0 : errno;
    ::close(fd);
    return error;
}

std::optional<fs::path> FinalPathOfPartial(const fs::path& path) {
    pid_t pid = 0;
    std::string_view output;
    const std::string name = path.filename().string();
    if (!SplitPartialName(name, pid, output)) return std::nullopt;
    return path.parent_path() / output;
}

void RemovePartialsOfEndedRuns(const fs::path& folder) {
    std::error_code error;
    for (fs::directory_iterator it(folder.empty() ? "." : folder, error), end; !error && it != end;
         it.increment(error)) {
        pid_t pid = 0;
        std::string_view output;
        const std::string name = it->path().filename().string();
        if (!SplitPartialName(name, pid, output)) continue;
        if (pid == ::getpid() || ::kill(pid, 0) == 0 || errno == EPERM) continue;
        ::unlink(it->path().c_str());
    }
}

}  // namespace host

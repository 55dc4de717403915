#include "host/native/outputs/PartialOutput.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "host/native/keys/HostKeyboard.h"
#include "host/native/outputs/OutputFailure.h"
#include "host/native/outputs/OutputFile.h"

namespace host {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kPrefix = ".plomf-partial-";
constexpr std::size_t kRandomDigits = 16;
// The longest file name the usual file systems take.
constexpr std::size_t kLongestName = 255;
constexpr std::size_t kLongestKeptExtension = 32;

fs::path FolderOf(const fs::path& path) { return path.has_parent_path() ? path.parent_path() : fs::path("."); }

bool IsRandomDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

// Exactly ".plomf-partial-", 16 lower-case hexadecimal digits, ".", a name.
bool IsPartialName(std::string_view name) {
    if (!name.starts_with(kPrefix)) return false;
    name.remove_prefix(kPrefix.size());
    if (name.size() < kRandomDigits + 2 || name[kRandomDigits] != '.') return false;
    return std::all_of(name.begin(), name.begin() + kRandomDigits, IsRandomDigit);
}

std::string RandomDigits() {
    unsigned char bytes[kRandomDigits / 2] = {};
    for (std::size_t got = 0; got < sizeof bytes;) {
        const ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
        if (n > 0) got += static_cast<std::size_t>(n);
    }
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string digits;
    for (const unsigned char byte : bytes) {
        digits += kDigits[byte >> 4];
        digits += kDigits[byte & 0xF];
    }
    return digits;
}

// `name` cut to `room` bytes, its extension kept, never inside a UTF-8 character.
std::string Shortened(const std::string& name, std::size_t room) {
    if (name.size() <= room) return name;
    const std::size_t dot = name.rfind('.');
    const bool keepsExtension = dot != std::string::npos && dot > 0 && name.size() - dot <= kLongestKeptExtension;
    const std::string extension = keepsExtension ? name.substr(dot) : std::string();
    std::size_t cut = room - extension.size();
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    return name.substr(0, cut) + extension;
}

// The mode a new file gets: everything the umask lets through. Read once, on
// the first output's creation, before the run starts any thread.
mode_t NewFileMode() {
    static const mode_t mask = [] {
        const mode_t current = ::umask(0);
        ::umask(current);
        return current;
    }();
    return 0666 & ~mask;
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Whether `name` in `folder` still names the file that was made as `made`.
bool NamesFile(int folder, const std::string& name, const struct stat& made) {
    struct stat named {};
    return ::fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(named, made);
}

// Gives the new file `fd` the owner, group and extended attributes of the
// file `old` it replaces, as far as the system lets the run (root: all).
void TakeOver(int fd, int folder, const std::string& old, const struct stat& info) {
    if (::geteuid() == 0) (void)::fchown(fd, info.st_uid, info.st_gid);
    const int from = ::openat(folder, old.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (from < 0) return;
    std::vector<char> names(static_cast<std::size_t>(std::max<ssize_t>(::flistxattr(from, nullptr, 0), 0)));
    const ssize_t listed = names.empty() ? 0 : ::flistxattr(from, names.data(), names.size());
    for (ssize_t at = 0; at < listed; at += static_cast<ssize_t>(std::strlen(names.data() + at)) + 1) {
        const char* name = names.data() + at;
        std::vector<char> value(static_cast<std::size_t>(std::max<ssize_t>(::fgetxattr(from, name, nullptr, 0), 0)));
        const ssize_t size = ::fgetxattr(from, name, value.data(), value.size());
        if (size >= 0) (void)::fsetxattr(fd, name, value.data(), static_cast<std::size_t>(size), 0);
    }
    ::close(from);
}

// Writes the whole of `from` over the file `name` in `folder`, in place, so
// every hard link to it sees the new content; 0 or the errno value.
int WriteInPlace(int from, int folder, const std::string& name) {
    const int to = ::openat(folder, name.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    if (to < 0) return errno;
    struct stat info {};
    int error = ::fstat(from, &info) == 0 ? 0 : errno;
    for (off_t at = 0; !error && at < info.st_size;) {
        off_t in = at, out = at;
        const ssize_t n = ::copy_file_range(from, &in, to, &out, static_cast<std::size_t>(info.st_size - at), 0);
        if (n < 0 && errno != EINTR) error = errno;
        if (n == 0) error = EIO;
        if (n > 0) at += n;
    }
    if (!error && ::ftruncate(to, info.st_size) != 0) error = errno;
    if (!error && ::fsync(to) != 0) error = errno;
    if (::close(to) != 0 && !error) error = errno;
    return error;
}

// An existing regular file the run may not replace: one the user may not
// write, and for root, whom the modes do not stop, one nobody may write.
bool IsReadOnly(const struct stat& info, const fs::path& path) {
    if (::geteuid() == 0) return (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
    return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0 && errno == EACCES;
}

// Whether another run holds `folder` for its frames (FrameFolder).
bool HeldByAnotherRun(int folder) {
    if (::flock(folder, LOCK_SH | LOCK_NB) != 0) return errno == EWOULDBLOCK;
    ::flock(folder, LOCK_UN);
    return false;
}

// Why a complete file could not be renamed to `name` in `folder`, or 0: a
// name longer than the folder's file system takes, or (`existing` given)
// another user's file in a sticky folder, which only its owner, the
// folder's or root may replace.
int CannotTakeName(int folder, const std::string& name, const struct stat* existing) {
    const long longest = ::fpathconf(folder, _PC_NAME_MAX);
    if (name.size() > (longest > 0 ? static_cast<std::size_t>(longest) : kLongestName)) return ENAMETOOLONG;
    struct stat folderInfo {};
    const uid_t user = ::geteuid();
    if (existing && user != 0 && existing->st_uid != user && ::fstat(folder, &folderInfo) == 0 &&
        (folderInfo.st_mode & S_ISVTX) && folderInfo.st_uid != user)
        return kOthersInStickyFolder;
    return 0;
}

// Creates a partial file in `folder` for the file `target` with `mode`,
// locked; the descriptor, or -1 and errno.
int CreateLockedPartial(int folder, const std::string& target, mode_t mode, std::string& partial) {
    const std::size_t room = kLongestName - kPrefix.size() - kRandomDigits - 1;
    const std::string name = Shortened(target, room);
    for (;;) {
        partial = std::string(kPrefix) + RandomDigits() + "." + name;
        const int fd = ::openat(folder, partial.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) return -1;
        // Waits only while another run's cleanup holds it; that cleanup may
        // have removed it meanwhile, and then another name is taken.
        while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
        }
        struct stat info {};
        if (::fstat(fd, &info) == 0 && info.st_nlink == 0) {
            ::close(fd);
            continue;
        }
        if (::fchmod(fd, mode) != 0) {
            const int error = errno;
            ::unlinkat(folder, partial.c_str(), 0);
            ::close(fd);
            errno = error;
            return -1;
        }
        return fd;
    }
}

// Opens the named pipe `path` for writing once a reader has it open. Waits
// for one, but not past kStalledStreamGrace after the run was asked to end
// (ECANCELED then), as a pipe that takes nothing is given up.
int OpenPipeOnceRead(const fs::path& path) {
    using Clock = std::chrono::steady_clock;
    std::optional<Clock::time_point> giveUpAt;
    for (;;) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd >= 0) {
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
            return fd;
        }
        if (errno != ENXIO && errno != EINTR) return -1;
        if (HostKeyboard().ctrlCPressed() && !giveUpAt) giveUpAt = Clock::now() + kStalledStreamGrace;
        if (giveUpAt && Clock::now() >= *giveUpAt) {
            errno = ECANCELED;
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

}  // namespace

int FollowLinks(const fs::path& path, fs::path& target) {
    target = path;
    // As the kernel does, follow at most 40 links.
    for (int links = 0; links <= 40; ++links) {
        struct stat info {};
        if (::lstat(target.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return 0;
        std::error_code error;
        const fs::path next = fs::read_symlink(target, error);
        if (error) return error.value();
        target = next.is_absolute() ? next : FolderOf(target) / next;
    }
    return ELOOP;
}

std::optional<int> DescriptorNamedBy(const fs::path& path) {
    std::error_code error;
    // Without /proc, as in a container that has none, the names alone tell.
    const fs::path ownDescriptors = fs::canonical("/proc/self/fd", error);
    fs::path at = path;
    // As the kernel does, follow at most 40 links.
    for (int links = 0; links <= 40; ++links) {
        const fs::path whole = fs::absolute(at, error);
        if (error) return std::nullopt;
        const fs::path spelt = whole.lexically_normal().parent_path();
        const bool named =
            spelt == "/proc/self/fd" || spelt == "/dev/fd" ||
            (!ownDescriptors.empty() && fs::weakly_canonical(whole.parent_path(), error) == ownDescriptors);
        if (named) {
            const std::string name = whole.filename().string();
            int fd = -1;
            const auto [end, failed] = std::from_chars(name.data(), name.data() + name.size(), fd);
            if (failed != std::errc() || end != name.data() + name.size()) return std::nullopt;
            return fd;
        }
        if (!fs::is_symlink(whole, error)) return std::nullopt;
        const fs::path target = fs::read_symlink(whole, error);
        if (error) return std::nullopt;
        at = target.is_absolute() ? target : whole.parent_path() / target;
    }
    return std::nullopt;
}

int PartialOutput::Open(const fs::path& finalPath, std::unique_ptr<PartialOutput>& partial, int folderFd) {
    // A name still free in a folder a writer holds (a frame) is neither a
    // descriptor nor a link nor a file to replace: it is made at once,
    // without resolving the whole path for each of many files.
    struct stat named {};
    if (folderFd >= 0 && ::fstatat(folderFd, finalPath.filename().c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 &&
        errno == ENOENT)
        return MakePartial(finalPath, finalPath, nullptr, folderFd, partial);
    if (const std::optional<int> descriptor = DescriptorNamedBy(finalPath)) {
        const int access = ::fcntl(*descriptor, F_GETFL);
        if (access >= 0 && (access & O_ACCMODE) == O_RDONLY) return kReadOnlyDescriptor;
        const int fd = ::fcntl(*descriptor, F_DUPFD_CLOEXEC, 3);
        if (fd < 0) return errno;
        partial.reset(new PartialOutput(finalPath, fd));
        struct stat info {};
        const int flags = ::fcntl(fd, F_GETFL);
        if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && flags >= 0 && !(flags & O_APPEND)) {
            const off_t at = ::lseek(fd, 0, SEEK_CUR);
            partial->seekable_ = at >= 0;
            partial->startOffset_ = at >= 0 ? static_cast<std::uint64_t>(at) : 0;
        }
        return 0;
    }
    fs::path target;
    if (const int error = FollowLinks(finalPath, target)) return error;
    struct stat info {};
    const bool exists = ::stat(target.c_str(), &info) == 0;
    if (exists && !S_ISREG(info.st_mode)) {
        const int fd =
            S_ISFIFO(info.st_mode) ? OpenPipeOnceRead(target) : ::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
        if (fd < 0) return errno;
        partial.reset(new PartialOutput(finalPath, fd));
        return 0;
    }
    if (exists && IsReadOnly(info, target)) return kReadOnlyOutput;
    return MakePartial(finalPath, target, exists ? &info : nullptr, folderFd, partial);
}

int PartialOutput::MakePartial(const fs::path& finalPath, const fs::path& target, const struct stat* existing,
                               int folderFd, std::unique_ptr<PartialOutput>& partial) {
    // The folder is held by its descriptor, so one moved or re-pointed
    // while the run writes still gets the file.
    const int folder = folderFd >= 0 ? folderFd : ::open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return errno;
    std::unique_ptr<PartialOutput> made(new PartialOutput(finalPath, -1));
    made->folderFd_ = folder;
    made->ownsFolder_ = folderFd < 0;
    if (made->ownsFolder_ && HeldByAnotherRun(folder)) return kFolderOfAnotherRun;
    made->targetName_ = target.filename().string();
    // What the rename at the end would refuse, refused before the run.
    if (const int error = CannotTakeName(folder, made->targetName_, existing)) return error;
    made->fd_ = CreateLockedPartial(folder, made->targetName_, existing ? existing->st_mode & 0777 : NewFileMode(),
                                    made->partialName_);
    if (made->fd_ < 0) return errno;
    ::fstat(made->fd_, &made->made_);
    if (existing) TakeOver(made->fd_, folder, made->targetName_, *existing);
    // A file with other hard links keeps them: it is written over in place once complete.
    made->inPlace_ = existing && existing->st_nlink > 1;
    made->seekable_ = true;
    partial = std::move(made);
    return 0;
}

PartialOutput::PartialOutput(fs::path finalPath, int fd) : final_(std::move(finalPath)), fd_(fd) {}

PartialOutput::~PartialOutput() {
    // Only the file this run made: its name may have been taken over.
    if (!done_ && made() && NamesFile(folderFd_, partialName_, made_)) ::unlinkat(folderFd_, partialName_.c_str(), 0);
    if (fd_ >= 0) ::close(fd_);
    if (ownsFolder_) ::close(folderFd_);
}

bool PartialOutput::lost() const { return made() && !done_ && !NamesFile(folderFd_, partialName_, made_); }

void PartialOutput::closeWritten() {
    if (!made() || fd_ < 0) return;
    ::close(fd_);
    fd_ = -1;
}

int PartialOutput::commit() { return putInPlace(true); }

int PartialOutput::commitSynced() { return putInPlace(false); }

int PartialOutput::putInPlace(bool sync) {
    if (done_) return 0;
    done_ = true;
    int error = 0;
    if (made()) {
        // On disk before it takes the name, so even a power cut leaves the
        // old file or the new one; renamed while still locked.
        if (!NamesFile(folderFd_, partialName_, made_))
            error = kPartialFileLost;
        else if (sync && fd_ >= 0 && ::fsync(fd_) != 0)
            error = errno;
        else if (inPlace_)
            error = WriteInPlace(fd_, folderFd_, targetName_);
        else if (::renameat(folderFd_, partialName_.c_str(), folderFd_, targetName_.c_str()) != 0)
            error = errno;
        if (error != kPartialFileLost && (error || inPlace_)) ::unlinkat(folderFd_, partialName_.c_str(), 0);
    }
    if (fd_ >= 0 && ::close(fd_) != 0 && !error) error = errno;
    fd_ = -1;
    return error;
}

int SyncFileSystemOf(int folderFd) { return ::syncfs(folderFd) == 0 ? 0 : errno; }

void RemovePartialsOfEndedRuns(const fs::path& folder) {
    const int folderFd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0) return;
    // A frames folder is cleaned by the run that claims it, before it holds it.
    if (HeldByAnotherRun(folderFd)) {
        ::close(folderFd);
        return;
    }
    DIR* entries = ::fdopendir(::dup(folderFd));
    if (!entries) {
        ::close(folderFd);
        return;
    }
    while (const dirent* entry = ::readdir(entries)) {
        const char* name = entry->d_name;
        if (!IsPartialName(name)) continue;
        const int fd = ::openat(folderFd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat open {
        }, named{};
        // A run that holds the lock is still writing it.
        if (::fstat(fd, &open) == 0 && S_ISREG(open.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::fstatat(folderFd, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(open, named))
            ::unlinkat(folderFd, name, 0);
        ::close(fd);
    }
    ::closedir(entries);
    ::close(folderFd);
}

}  // namespace host

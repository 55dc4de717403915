#include "host/native/files/OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace host {

namespace {

constexpr std::size_t kBufferSize = 1 << 20;

// Writes all of `bytes` at the file's position, or from `offset` on when
// seeking; counts what got through in `done`. 0 or the errno value.
int WriteAll(int fd, std::span<const std::uint8_t> bytes, const std::uint64_t* offset, std::uint64_t& done) {
    while (!bytes.empty()) {
        const ssize_t n = offset ? ::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(*offset + done))
                                 : ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return ENOSPC;
        done += static_cast<std::uint64_t>(n);
        bytes = bytes.subspan(static_cast<std::size_t>(n));
    }
    return 0;
}

}  // namespace

int OutputFile::create(const std::filesystem::path& path, OutputFailure& failure, std::unique_ptr<OutputFile>& file) {
    auto place = std::make_unique<PartialOutput>(path);
    const int fd = ::open(place->writingPath().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return errno;
    file.reset(new OutputFile(std::move(place), fd, failure));
    return 0;
}

OutputFile::OutputFile(std::unique_ptr<PartialOutput> place, int fd, OutputFailure& failure)
    : place_(std::move(place)), fd_(fd), failure_(failure) {}

OutputFile::~OutputFile() {
    if (fd_ >= 0) ::close(fd_);
}

void OutputFile::commit() {
    flush();
    if (const int error = place_->commit(fd_); error && !failed_) fail(error);
    const int closed = ::close(fd_);
    fd_ = -1;
    if (closed != 0 && !failed_) fail(errno);
}

void OutputFile::closeUnplaced() {
    flush();
    const int closed = ::close(fd_);
    fd_ = -1;
    if (closed != 0 && !failed_) fail(errno);
}

void OutputFile::commitSynced() {
    if (const int error = place_->commitSynced(); error && !failed_) fail(error);
}

void OutputFile::write(std::span<const std::uint8_t> bytes) {
    if (failed_) return;
    if (buffer_.size() + bytes.size() > kBufferSize) flush();
    if (failed_) return;
    if (bytes.size() >= kBufferSize) {
        if (const int error = WriteAll(fd_, bytes, nullptr, written_)) return fail(error);
        wholeWritten_ = written_;
        return;
    }
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
}

void OutputFile::overwrite(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
    // Tried even after a failure: a header patch usually still fits.
    flush();
    if (::lseek(fd_, 0, SEEK_CUR) < 0) return;
    std::uint64_t done = 0;
    if (const int error = WriteAll(fd_, bytes, &offset, done); error && !failed_) fail(error);
}

void OutputFile::flush() {
    if (failed_ || buffer_.empty()) return;
    const int error = WriteAll(fd_, buffer_, nullptr, written_);
    buffer_.clear();
    if (error) return fail(error);
    wholeWritten_ = written_;
}

void OutputFile::cutBackToLastWholeWrite() {
    if (!failed_ || written_ == wholeWritten_) return;
    struct stat info{};
    if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) return;
    if (::ftruncate(fd_, static_cast<off_t>(wholeWritten_)) == 0) written_ = wholeWritten_;
}

void OutputFile::fail(int error) {
    failed_ = true;
    buffer_.clear();
    failure_.report(path(), error);
}

}  // namespace host

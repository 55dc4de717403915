#pragma once
// An output file written through a large buffer, under a partial name until
// commit() puts it in place (see PartialOutput); one never committed is
// removed. After the first failed write it reports to the run's OutputFailure
// and drops everything that follows.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "host/native/files/OutputFailure.h"
#include "host/native/files/PartialOutput.h"

namespace host {

class OutputFile {
public:
    // Creates the partial file of `path`; 0 on success, else the errno value.
    static int create(const std::filesystem::path& path, OutputFailure& failure, std::unique_ptr<OutputFile>& file);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Appends bytes at the end.
    void write(std::span<const std::uint8_t> bytes);
    void write(std::string_view text) {
        write(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    }
    // Writes bytes over what is already at `offset` (flushes first). Quietly
    // does nothing on a file that cannot seek (a pipe) or after a failure.
    void overwrite(std::uint64_t offset, std::span<const std::uint8_t> bytes);
    // Hands the buffer to the operating system.
    void flush();
    // After a failure, cuts a regular file back to where the last write that
    // went through whole left it, so a file made of whole records (trace
    // lines, one PNG) never ends in a piece of one.
    void cutBackToLastWholeWrite();
    // Writes out what is left and puts the file under its own name; a failure
    // of either is reported like a failed write.
    void commit();
    // The same in two steps, for a writer of many small files that makes
    // them durable together (SyncFileSystemOf) between the steps: the file
    // is written out and closed, still under its partial name; then, once
    // synced, put in place. A failure of either is reported as above.
    void closeUnplaced();
    void commitSynced();
    bool failed() const { return failed_; }
    // Bytes that reached the operating system.
    std::uint64_t bytesWritten() const { return written_; }
    const std::filesystem::path& path() const { return place_->finalPath(); }

private:
    OutputFile(std::unique_ptr<PartialOutput> place, int fd, OutputFailure& failure);
    void fail(int error);

    std::unique_ptr<PartialOutput> place_;
    int fd_;
    OutputFailure& failure_;
    std::vector<std::uint8_t> buffer_;
    std::uint64_t written_ = 0;
    std::uint64_t wholeWritten_ = 0;  // the end of the last write that went through whole
    bool failed_ = false;
};

}  // namespace host

#pragma once
// Blocks of text written out on a thread of their own, compressed first when
// the file is (StateCompression), while the run formats the next block:
// the state file's writes and its compression cost the run nothing on a
// machine with a core to spare. One block is written at a time; handing
// over the next waits for it, so at most two blocks are held. Without a
// thread to be had, a block is written out where it is handed over.
//
// Each block is a write of its own to the file (OutputFile::writeOut), so a
// file of whole lines cut short by a failed write still ends on a block's end.

#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "host/native/outputs/OutputFile.h"
#include "host/native/recording/StateCompression.h"

namespace host {

class BlockWriter {
public:
    // Writes into `file`, which it alone uses until finish() returns.
    BlockWriter(OutputFile& file, std::unique_ptr<StateCompression> compression, std::size_t blockBytes);
    ~BlockWriter();
    BlockWriter(const BlockWriter&) = delete;
    BlockWriter& operator=(const BlockWriter&) = delete;

    // Hands `block` over to be written and gives back in its place an empty
    // one to fill, once the block before is written. What the thread could
    // not do (no memory, a compressor's error) is thrown here, or by finish.
    void write(std::string& block);
    // Returns once every block is written and the compressed stream ended.
    void finish();

private:
    void writeUntilStopped();
    void writeOut(const std::string& block);
    void waitForTheBlockBefore(std::unique_lock<std::mutex>& lock);

    OutputFile& file_;
    std::unique_ptr<StateCompression> compression_;  // none for a plain file
    std::string compressed_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::string handed_;  // the block being written while `writing_`
    bool writing_ = false;
    bool stopping_ = false;
    std::exception_ptr failure_;  // what the thread threw
    std::thread thread_;          // last: started once the rest is made
};

}  // namespace host

/*
 * Serves one file from memory and fails where the test has scripted it. Each opened File refers
 * back to its disk, which keeps the counts of size calls and bytes read across opens, so the disk
 * must outlive its files.
 */
#include "ScriptedDisk.h"

#include <algorithm>
#include <cstring>

namespace intro_test {

class ScriptedDisk::File final : public machine::DosFile {
public:
    explicit File(ScriptedDisk& disk) : disk_(disk) {}

    std::uint16_t size(std::uint32_t& bytes) override {
        // Counted before comparing, so calls number from 1 and a failingSizeCall of 0 matches
        // none.
        if (++disk_.sizeCalls_ == disk_.failingSizeCall) return disk_.sizeError;
        bytes = std::max(static_cast<std::uint32_t>(disk_.contents.size()), disk_.claimedSize);
        return machine::DosError::kNone;
    }

    std::uint16_t read(std::span<std::uint8_t> buffer, std::size_t& got) override {
        // At the end of the contents got is 0 and no error is returned; the caller has to notice
        // the short read.
        got = std::min(buffer.size(), disk_.contents.size() - position_);
        if (got) std::memcpy(buffer.data(), disk_.contents.data() + position_, got);
        position_ += got;
        disk_.bytesRead += static_cast<std::uint32_t>(got);
        return machine::DosError::kNone;
    }

private:
    ScriptedDisk& disk_;
    std::size_t position_ = 0;
};

std::uint16_t ScriptedDisk::open(std::string_view dosName, machine::DosAccess access,
                                 std::unique_ptr<machine::DosFile>& file) {
    if (openError) return openError;
    if (!present || dosName != name) return machine::DosError::kFileNotFound;
    if (readOnly && access != machine::DosAccess::ReadOnly) return machine::DosError::kAccessDenied;
    file = std::make_unique<File>(*this);
    return machine::DosError::kNone;
}

}  // namespace intro_test

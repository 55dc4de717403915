#include "machine/RamDisk.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace machine {
namespace {

std::string Key(std::string_view dosName) {
    std::string key(dosName);
    std::transform(key.begin(), key.end(), key.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return key;
}

class RamFile final : public DosFile {
public:
    explicit RamFile(std::shared_ptr<const std::vector<std::uint8_t>> contents) : contents_(std::move(contents)) {}

    std::uint16_t size(std::uint32_t& bytes) override {
        bytes = static_cast<std::uint32_t>(contents_->size());
        return DosError::kNone;
    }

    std::uint16_t read(std::span<std::uint8_t> buffer, std::size_t& got) override {
        got = std::min(buffer.size(), contents_->size() - position_);
        if (got) std::memcpy(buffer.data(), contents_->data() + position_, got);
        position_ += got;
        return DosError::kNone;
    }

private:
    std::shared_ptr<const std::vector<std::uint8_t>> contents_;
    std::size_t position_ = 0;
};

}  // namespace

void RamDisk::put(std::string_view dosName, std::vector<std::uint8_t> contents) {
    files_[Key(dosName)] = std::make_shared<const std::vector<std::uint8_t>>(std::move(contents));
}

void RamDisk::remove(std::string_view dosName) { files_.erase(Key(dosName)); }

std::uint16_t RamDisk::open(std::string_view dosName, DosAccess, std::unique_ptr<DosFile>& file) {
    const auto found = files_.find(Key(dosName));
    if (found == files_.end()) return DosError::kFileNotFound;
    file = std::make_unique<RamFile>(found->second);
    return DosError::kNone;
}

}  // namespace machine

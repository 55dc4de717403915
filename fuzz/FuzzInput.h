#pragma once
// The fuzzer's bytes read as a stream of small numbers and texts. Reading
// past the end gives zeros, so a decoder needs no length checks of its own.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace fuzz {

class FuzzInput {
public:
    FuzzInput(const std::uint8_t* data, std::size_t size) : bytes_(data, size) {}

    bool empty() const { return at_ >= bytes_.size(); }
    std::uint8_t u8() { return empty() ? 0 : bytes_[at_++]; }
    std::uint16_t u16() {
        const std::uint16_t low = u8();
        return static_cast<std::uint16_t>(low | u8() << 8);
    }
    std::int16_t i16() { return static_cast<std::int16_t>(u16()); }
    // Up to `most` bytes as text, any byte values.
    std::string text(std::size_t most) {
        const std::size_t length = std::min(most, bytes_.size() - std::min(at_, bytes_.size()));
        std::string taken(reinterpret_cast<const char*>(bytes_.data() + at_), length);
        at_ += length;
        return taken;
    }
    // Everything not read yet.
    std::span<const std::uint8_t> rest() {
        const std::span<const std::uint8_t> left = bytes_.subspan(std::min(at_, bytes_.size()));
        at_ = bytes_.size();
        return left;
    }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t at_ = 0;
};

}  // namespace fuzz

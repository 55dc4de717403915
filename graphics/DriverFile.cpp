/*
 * Turns the bytes of a driver file into a description and back. Parsing checks the header, then
 * the length and checksum, and only then decodes the payload; any failure gives grInvalidDriver
 * with an empty description. Encoding builds the payload first, because the header before it holds
 * its length. Both directions go field by field in file order, so a layout change must be made in
 * both.
 */
#include "graphics/DriverFile.h"

#include <algorithm>
#include <cassert>
#include <optional>
#include <string_view>

#include "graphics/Crc32.h"
#include "graphics/Graph.h"

namespace graphics {
namespace {

constexpr std::string_view kMagic{"KQGRDRV\x1A", 8};
// The 8 magic bytes and three 16-bit fields: version, driver number and payload length.
constexpr std::size_t kHeaderSize = 14;
constexpr std::size_t kChecksumSize = 4;

// Reads forward through a span; a read past its end fails and leaves the
// reader failed, so a chain of reads needs one check at the end.
class ByteReader {
public:
    explicit ByteReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::uint8_t u8() { return consume(1) ? bytes_[at_ - 1] : 0; }
    std::uint16_t u16() {
        if (!consume(2)) return 0;
        return static_cast<std::uint16_t>(bytes_[at_ - 2] | bytes_[at_ - 1] << 8);
    }
    std::uint32_t u32() {
        // The low half is read in its own statement because C++ leaves the order of operands of |
        // open.
        const std::uint32_t low = u16();
        return low | static_cast<std::uint32_t>(u16()) << 16;
    }
    std::span<const std::uint8_t> block(std::size_t length) {
        return consume(length) ? bytes_.subspan(at_ - length, length) : std::span<const std::uint8_t>{};
    }
    bool ok() const { return ok_; }
    bool atEnd() const { return at_ == bytes_.size(); }

private:
    // Moves past `length` bytes; false, and the reader failed, when fewer are left.
    bool consume(std::size_t length) {
        // at_ never passes the size, so the subtraction cannot wrap, while at_ + length could for
        // a huge length. After a failure at_ stays put and even a read that would fit is refused.
        if (!ok_ || length > bytes_.size() - at_) return ok_ = false;
        at_ += length;
        return true;
    }

    std::span<const std::uint8_t> bytes_;
    std::size_t at_ = 0;
    bool ok_ = true;
};

class ByteWriter {
public:
    void u8(std::uint8_t v) { bytes.push_back(v); }
    void u16(std::uint16_t v) {
        u8(static_cast<std::uint8_t>(v));
        u8(static_cast<std::uint8_t>(v >> 8));
    }
    void u32(std::uint32_t v) {
        u16(static_cast<std::uint16_t>(v));
        u16(static_cast<std::uint16_t>(v >> 16));
    }
    void text(std::string_view t) { bytes.insert(bytes.end(), t.begin(), t.end()); }

    std::vector<std::uint8_t> bytes;
};

bool Printable(std::uint8_t c) { return c >= 0x20 && c <= 0x7E; }

std::optional<DriverDescription> ParsePayload(std::span<const std::uint8_t> payload, std::uint16_t driver) {
    ByteReader in(payload);
    DriverDescription description{.driver = driver, .modes = {}, .name = {}};
    const std::size_t modeCount = in.u8();
    // The limit bounds the loop below even for a short payload, whose failed reads give zeros and
    // are noticed only by the check after the name.
    if (modeCount == 0 || modeCount > kMaxModes) return std::nullopt;
    for (std::size_t m = 0; m < modeCount; ++m) {
        DriverMode mode;
        mode.mode = in.u16();
        mode.width = in.u16();
        mode.height = in.u16();
        mode.colours = in.u16();
        description.modes.push_back(mode);
    }
    const std::span<const std::uint8_t> name = in.block(in.u8());
    // Leftover bytes are refused too: one mode and a 3-letter name need exactly 1 + 8 + 1 + 3 = 13
    // bytes. An empty name passes.
    if (!in.ok() || !in.atEnd() || !std::all_of(name.begin(), name.end(), Printable)) return std::nullopt;
    description.name.assign(name.begin(), name.end());
    return description;
}

}  // namespace

ParsedDriverFile ParseDriverFile(std::span<const std::uint8_t> bytes) {
    const ParsedDriverFile invalid{.result = grInvalidDriver, .description = {}};
    ByteReader in(bytes);
    const std::span<const std::uint8_t> magic = in.block(kMagic.size());
    const std::uint16_t version = in.u16();
    const std::uint16_t driver = in.u16();
    const std::uint16_t payloadLength = in.u16();
    // ok() has to be tested as well: a file under 8 bytes gives an empty magic, which std::equal
    // would call a match.
    if (!in.ok() || !std::equal(magic.begin(), magic.end(), kMagic.begin())) return invalid;
    if (version != kDriverFileVersion || payloadLength == 0 || payloadLength > kMaxPayload) return invalid;
    const std::span<const std::uint8_t> payload = in.block(payloadLength);
    const std::uint32_t checksum = in.u32();
    if (!in.ok() || !in.atEnd()) return invalid;
    // The reads above succeeded, so this prefix lies within the file. With a 13-byte payload it is
    // the first 27 of 31 bytes.
    if (checksum != Crc32(bytes.first(kHeaderSize + payloadLength))) return invalid;
    std::optional<DriverDescription> description = ParsePayload(payload, driver);
    if (!description) return invalid;
    return {.result = grOk, .description = std::move(*description)};
}

std::vector<std::uint8_t> EncodeDriverFile(const DriverDescription& description) {
    // Both counts are stored in one byte. At these limits the payload is at most 1 + 16 * 8 + 1 +
    // 255 = 385 bytes, which fits kMaxPayload and the 16-bit length field.
    assert(!description.modes.empty() && description.modes.size() <= kMaxModes && description.name.size() <= 0xFF);
    ByteWriter payload;
    payload.u8(static_cast<std::uint8_t>(description.modes.size()));
    for (const DriverMode& mode : description.modes) {
        payload.u16(mode.mode);
        payload.u16(mode.width);
        payload.u16(mode.height);
        payload.u16(mode.colours);
    }
    payload.u8(static_cast<std::uint8_t>(description.name.size()));
    payload.text(description.name);

    ByteWriter file;
    file.bytes.reserve(kHeaderSize + payload.bytes.size() + kChecksumSize);
    file.text(kMagic);
    file.u16(kDriverFileVersion);
    file.u16(description.driver);
    file.u16(static_cast<std::uint16_t>(payload.bytes.size()));
    file.bytes.insert(file.bytes.end(), payload.bytes.begin(), payload.bytes.end());
    // The checksum is computed before its own bytes are appended, so it covers just header and
    // payload.
    file.u32(Crc32(file.bytes));
    assert(file.bytes.size() == kHeaderSize + payload.bytes.size() + kChecksumSize);
    return file.bytes;
}

DriverDescription StandardVgaDriver() {
    return {.driver = static_cast<std::uint16_t>(VGA),
            .modes = {{.mode = static_cast<std::uint16_t>(VGAHi), .width = 640, .height = 480, .colours = 16}},
            .name = "VGA 640x480 16 colours, planar"};
}

}  // namespace graphics

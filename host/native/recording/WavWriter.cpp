/*
 * Streams resampled audio into a WAV file whose length is unknown until the end. The constructor
 * writes a header with placeholder sizes, each block passes through the resampler into pending_
 * and on to the file, and finish() adds the tail and rewrites the header from the bytes actually
 * written.
 */
#include "host/native/recording/WavWriter.h"

#include <array>
#include <bit>
#include <cstring>
#include <limits>

namespace host {

namespace {

constexpr std::uint32_t kHeaderSize = 44;
constexpr std::uint16_t kChannels = 2;
constexpr std::uint16_t kBytesPerSample = 2;
constexpr std::uint32_t kBytesPerFrame = kChannels * kBytesPerSample;

static_assert(std::endian::native == std::endian::little, "samples are written as they lie in memory");

// Lowest byte first: 0x1234 in two bytes becomes 34 12.
void PutLe(std::uint8_t* at, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// A canonical PCM header for `dataBytes` of samples.
std::array<std::uint8_t, kHeaderSize> Header(std::uint32_t dataBytes) {
    std::array<std::uint8_t, kHeaderSize> h{};
    const auto rate = static_cast<std::uint32_t>(WavWriter::kSampleRate);
    std::memcpy(&h[0], "RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes, hence 44 - 8 = 36 on top of the data; near
    // the 32-bit limit it saturates, where a plain sum would wrap to a tiny size.
    PutLe(&h[4],
          dataBytes > std::numeric_limits<std::uint32_t>::max() - 36 ? std::numeric_limits<std::uint32_t>::max()
                                                                     : dataBytes + 36,
          4);
    std::memcpy(&h[8], "WAVEfmt ", 8);
    PutLe(&h[16], 16, 4);  // format chunk size
    PutLe(&h[20], 1, 2);   // PCM
    PutLe(&h[22], kChannels, 2);
    PutLe(&h[24], rate, 4);
    PutLe(&h[28], rate * kBytesPerFrame, 4);
    PutLe(&h[32], kBytesPerFrame, 2);
    PutLe(&h[34], 8 * kBytesPerSample, 2);
    std::memcpy(&h[36], "data", 4);
    PutLe(&h[40], dataBytes, 4);
    return h;
}

}  // namespace

WavWriter::WavWriter(std::unique_ptr<OutputFile> file) : file_(std::move(file)), resampler_(kSampleRate) {
    file_->write(Header(std::numeric_limits<std::uint32_t>::max()));
}

void WavWriter::audioMixed(machine::MachineTime firstSampleTime, double sampleRateHz,
                           std::span<const machine::StereoSample> samples) {
    if (file_->failed()) return;
    resampler_.push(firstSampleTime, sampleRateHz, samples, pending_);
    writeSamples();
}

// The flush comes before patchHeader(), which relies on the count of written bytes. The header is
// patched on success too; the file is discarded only if that patch fails and the file is marked as
// failed.
void WavWriter::finish(machine::MachineTime end) {
    if (!file_->failed()) {
        resampler_.finishUntil(end, pending_);
        writeSamples();
    }
    file_->flush();
    // After a failure, a file whose header cannot be made to match its data
    // never replaces what the path held.
    if (!patchHeader() && file_->failed()) return file_->discard();
    file_->commit();
}

void WavWriter::writeSamples() {
    // Views the samples as raw bytes without converting them, so each element of pending_ must be
    // exactly 4 bytes, two 16-bit channels.
    file_->write(std::span(reinterpret_cast<const std::uint8_t*>(pending_.data()), pending_.size() * kBytesPerFrame));
    pending_.clear();
}

bool WavWriter::patchHeader() {
    // Only whole frames that reached the disk count.
    const std::uint64_t written = file_->bytesWritten();
    // With 1047 bytes written, 1003 follow the header and 1000 count, as 250 whole frames. A file
    // no longer than its header gives 0, not a wrapped difference.
    const std::uint64_t data = written > kHeaderSize ? (written - kHeaderSize) / kBytesPerFrame * kBytesPerFrame : 0;
    // Data beyond the 32-bit field is capped at 4294967292, the largest multiple of 4 that fits.
    const auto header = Header(static_cast<std::uint32_t>(
        std::min<std::uint64_t>(data, std::numeric_limits<std::uint32_t>::max() / kBytesPerFrame * kBytesPerFrame)));
    return file_->overwrite(0, header);
}

}  // namespace host

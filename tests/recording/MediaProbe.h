#pragma once
// Looks into a recorded file with the ffprobe and ffmpeg programs, as a
// player would see it.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace recording_test {

using Fields = std::map<std::string, std::string>;

struct ProbedFile {
    Fields format;                 // e.g. "duration"
    std::vector<Fields> streams;   // in file order; "codec_type", "codec_name", "r_frame_rate", "nb_read_frames", ...
    const Fields* stream(const std::string& codecType) const;
};

struct ProbedPacket {
    std::string codecType;
    double time = 0;   // presentation time in seconds
};

// Every stream and the container, with frames counted by decoding.
ProbedFile Probe(const std::string& path);
// The packets in the order they lie in the file.
std::vector<ProbedPacket> PacketsInFileOrder(const std::string& path);
// Picture `index` decoded as RGB, 3 bytes a pixel; empty when there is none.
std::vector<std::uint8_t> DecodePicture(const std::string& path, int index);
// The sound decoded as 48 kHz 16-bit stereo, interleaved.
std::vector<std::int16_t> DecodeSound(const std::string& path);

}  // namespace recording_test

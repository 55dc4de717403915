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
    Fields format;                // e.g. "duration"
    std::vector<Fields> streams;  // in file order; "codec_type", "codec_name", "r_frame_rate", "nb_read_frames", ...
    const Fields* stream(const std::string& codecType) const;
};

struct ProbedPacket {
    std::string codecType;
    double time = 0;  // presentation time in seconds
};

// What a shell command wrote on its standard output.
std::string CommandOutput(const std::string& command);
// `path` quoted for the shell.
std::string Quoted(const std::string& path);

// The value of a fraction such as ffprobe's "60000/1001".
double RateOf(const std::string& fraction);

// Every stream and the container, with frames counted by decoding.
ProbedFile Probe(const std::string& path);
// The packets in the order they lie in the file.
std::vector<ProbedPacket> PacketsInFileOrder(const std::string& path);
// Picture `index` decoded as RGB, 3 bytes a pixel; empty when there is none.
std::vector<std::uint8_t> DecodePicture(const std::string& path, int index);
// The pictures `indices` (in increasing order) decoded as RGB at the file's
// size, 3 bytes a pixel, one after the other; chroma is widened by repeating
// each sample over the pixels it covers, so no neighbouring colour bleeds in.
std::vector<std::uint8_t> DecodePicturesSharply(const std::string& path, const std::vector<int>& indices);
// An RGB picture `scale` times the display's 640x480, back at the display's
// size: each block of scale x scale pixels becomes their mean.
std::vector<std::uint8_t> ScaledDown(const std::uint8_t* picture, int scale);
// The names of the top-level boxes of an MP4 file, in file order ("ftyp", "moov", "mdat", ...).
std::vector<std::string> Mp4TopLevelBoxes(const std::string& path);
// The sound decoded as 48 kHz 16-bit stereo, interleaved.
std::vector<std::int16_t> DecodeSound(const std::string& path);

// Expects a playable recording of a run that ended at `endSeconds` of machine
// time: one video stream at the display's 59.94 Hz and one sound stream,
// lasting as long as the run within one frame.
void ExpectRecordingOfRun(const std::string& path, double endSeconds);

}  // namespace recording_test

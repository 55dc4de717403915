/*
 * Runs ffprobe and ffmpeg through the shell and turns what they print into structs and sample
 * arrays that tests can compare. CommandOutput starts each program; its text then goes through
 * ParseCompactLine, and raw pictures or sound through AsSamples. The walk over MP4 boxes instead
 * reads the file itself, and ScaledDown works on a picture already in memory. ExpectRecordingOfRun
 * puts the probe's answers into gtest checks. Nothing is kept between calls, so they need no
 * particular order.
 */
#include "MediaProbe.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace recording_test {
namespace {

// One line of ffprobe's compact output: "section|key=value|key=value".
std::pair<std::string, Fields> ParseCompactLine(const std::string& line) {
    // "stream|codec_type=audio|channels=2" gives the section "stream" and two fields. A part
    // without "=" is dropped, and an empty line gives an empty section, which the callers pass
    // over.
    std::istringstream parts(line);
    std::string section;
    std::getline(parts, section, '|');
    Fields fields;
    for (std::string part; std::getline(parts, part, '|');) {
        const auto equals = part.find('=');
        if (equals != std::string::npos) fields[part.substr(0, equals)] = part.substr(equals + 1);
    }
    return {section, fields};
}

template <typename Sample>
std::vector<Sample> AsSamples(const std::string& bytes) {
    // The division drops trailing bytes that don't fill a sample: 7 bytes give three 16-bit
    // samples.
    std::vector<Sample> samples(bytes.size() / sizeof(Sample));
    std::copy(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(samples.size() * sizeof(Sample)),
              reinterpret_cast<char*>(samples.data()));
    return samples;
}

}  // namespace

std::string CommandOutput(const std::string& command) {
    // Only standard output comes through the pipe. A command that fails doesn't throw here: the
    // caller gets whatever it printed, perhaps nothing.
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) throw std::runtime_error("cannot run " + command);
    std::string output;
    char buffer[65536];
    // Appending by length keeps the zero bytes of raw pictures and sound.
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
    pclose(pipe);
    return output;
}

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

double RateOf(const std::string& fraction) {
    const auto slash = fraction.find('/');
    return std::stod(fraction.substr(0, slash)) / std::stod(fraction.substr(slash + 1));
}

// The first stream of that type, or null. The pointer leads into `streams`, so it lasts only as
// long as this object and its unchanged list.
const Fields* ProbedFile::stream(const std::string& codecType) const {
    for (const Fields& s : streams)
        if (s.at("codec_type") == codecType) return &s;
    return nullptr;
}

ProbedFile Probe(const std::string& path) {
    std::istringstream lines(
        CommandOutput("ffprobe -v error -count_frames -of compact -show_entries "
                      "stream=codec_type,codec_name,r_frame_rate,nb_read_frames,sample_rate,channels,pix_fmt:"
                      "format=duration " +
                      Quoted(path)));
    ProbedFile probed;
    for (std::string line; std::getline(lines, line);) {
        auto [section, fields] = ParseCompactLine(line);
        if (section == "stream") probed.streams.push_back(fields);
        if (section == "format") probed.format = fields;
    }
    return probed;
}

std::vector<ProbedPacket> PacketsInFileOrder(const std::string& path) {
    std::istringstream lines(
        CommandOutput("ffprobe -v error -of compact -show_entries packet=codec_type,pts_time " + Quoted(path)));
    std::vector<ProbedPacket> packets;
    for (std::string line; std::getline(lines, line);) {
        auto [section, fields] = ParseCompactLine(line);
        // A packet without a time is left out, as std::stod would throw on "N/A".
        if (section == "packet" && fields["pts_time"] != "N/A")
            packets.push_back({fields["codec_type"], std::stod(fields["pts_time"])});
    }
    return packets;
}

std::vector<std::uint8_t> DecodePicture(const std::string& path, int index) {
    // The backslash keeps the comma inside eq(); a bare one would end the filter. Pictures count
    // from 0.
    return AsSamples<std::uint8_t>(CommandOutput("ffmpeg -v error -i " + Quoted(path) + " -vf 'select=eq(n\\," +
                                                 std::to_string(index) +
                                                 ")' -frames:v 1 -f rawvideo -pix_fmt rgb24 -"));
}

std::vector<std::uint8_t> DecodePicturesSharply(const std::string& path, const std::vector<int>& indices) {
    std::string select;
    // Indices 0 and 5 give eq(n\,0)+eq(n\,5), which is nonzero for just those two pictures.
    // Passthrough below stops ffmpeg from filling the gap between them with duplicates.
    for (const int index : indices) {
        if (!select.empty()) select += '+';
        select += "eq(n\\," + std::to_string(index) + ")";
    }
    return AsSamples<std::uint8_t>(CommandOutput(
        "ffmpeg -v error -i " + Quoted(path) + " -vf 'select=" + select +
        ",scale=flags=neighbor+full_chroma_int+accurate_rnd:in_color_matrix=bt601,format=rgb24' -fps_mode passthrough"
        " -f rawvideo -pix_fmt rgb24 -"));
}

std::vector<std::uint8_t> ScaledDown(const std::uint8_t* picture, int scale) {
    // The caller must supply 640*scale by 480*scale pixels of 3 bytes, since no length is passed
    // to check.
    const int width = 640 * scale;
    std::vector<std::uint8_t> frame(640u * 480 * 3);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            for (int c = 0; c < 3; ++c) {
                int sum = 0;
                for (int dy = 0; dy < scale; ++dy)
                    for (int dx = 0; dx < scale; ++dx)
                        sum += picture[((y * scale + dy) * width + x * scale + dx) * 3 + c];
                // Adding half the divisor rounds to nearest: at scale 2, a sum of 42 gives (42 +
                // 2) / 4 = 11.
                frame[(static_cast<std::size_t>(y) * 640 + x) * 3 + c] =
                    static_cast<std::uint8_t>((sum + scale * scale / 2) / (scale * scale));
            }
    return frame;
}

std::vector<std::string> Mp4TopLevelBoxes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::vector<std::string> boxes;
    for (;;) {
        unsigned char header[16];
        if (!file.read(reinterpret_cast<char*>(header), 8)) break;
        // Sizes are big-endian and include the header, so a box of 32 bytes has 24 left to skip.
        std::uint64_t size = std::uint64_t{header[0]} << 24 | header[1] << 16 | header[2] << 8 | header[3];
        boxes.emplace_back(reinterpret_cast<char*>(header) + 4, 4);
        std::uint64_t headerSize = 8;
        if (size == 1) {  // a 64-bit size follows the name
            if (!file.read(reinterpret_cast<char*>(header) + 8, 8)) break;
            size = 0;
            for (int i = 8; i < 16; ++i) size = size << 8 | header[i];
            headerSize = 16;
        }
        if (size == 0) break;  // the box runs to the end of the file
        // A size smaller than its own header would make the subtraction below wrap around, so the
        // whole list is given up as empty.
        if (size < headerSize) return {};
        file.seekg(static_cast<std::streamoff>(size - headerSize), std::ios::cur);
    }
    return boxes;
}

std::vector<std::int16_t> DecodeSound(const std::string& path) {
    // Everything is converted to one layout, so a second of sound is 96000 values whatever the
    // file holds.
    return AsSamples<std::int16_t>(
        CommandOutput("ffmpeg -v error -i " + Quoted(path) + " -vn -f s16le -ac 2 -ar 48000 -"));
}

void ExpectRecordingOfRun(const std::string& path, double endSeconds) {
    SCOPED_TRACE(path);
    const ProbedFile probed = Probe(path);
    // Two streams in all, with one of each type found below, means exactly one video and one
    // audio.
    ASSERT_EQ(probed.streams.size(), 2u);
    const Fields* video = probed.stream("video");
    ASSERT_NE(video, nullptr);
    ASSERT_NE(probed.stream("audio"), nullptr);
    // Matroska's millisecond clock makes its readers guess 19001/317.
    EXPECT_NEAR(RateOf(video->at("r_frame_rate")), 60000.0 / 1001, 1e-3) << video->at("r_frame_rate");
    // Checked first so that a missing length is reported as a failure instead of at() throwing.
    ASSERT_TRUE(probed.format.count("duration"));
    // The last picture is the frame in progress at the end, which lasts up to
    // one frame past it; the container reports the length in whole milliseconds.
    EXPECT_NEAR(std::stod(probed.format.at("duration")), endSeconds, 1001.0 / 60000 + 0.001);
}

}  // namespace recording_test

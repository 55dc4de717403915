#include "MediaProbe.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <stdexcept>

namespace recording_test {
namespace {

// One line of ffprobe's compact output: "section|key=value|key=value".
std::pair<std::string, Fields> ParseCompactLine(const std::string& line) {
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
    std::vector<Sample> samples(bytes.size() / sizeof(Sample));
    std::copy(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(samples.size() * sizeof(Sample)),
              reinterpret_cast<char*>(samples.data()));
    return samples;
}

}  // namespace

std::string CommandOutput(const std::string& command) {
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) throw std::runtime_error("cannot run " + command);
    std::string output;
    char buffer[65536];
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
    pclose(pipe);
    return output;
}

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

double RateOf(const std::string& fraction) {
    const auto slash = fraction.find('/');
    return std::stod(fraction.substr(0, slash)) / std::stod(fraction.substr(slash + 1));
}

const Fields* ProbedFile::stream(const std::string& codecType) const {
    for (const Fields& s : streams)
        if (s.at("codec_type") == codecType) return &s;
    return nullptr;
}

ProbedFile Probe(const std::string& path) {
    std::istringstream lines(CommandOutput("ffprobe -v error -count_frames -of compact -show_entries "
                                    "stream=codec_type,codec_name,r_frame_rate,nb_read_frames,sample_rate,channels,pix_fmt:"
                                    "format=duration " + Quoted(path)));
    ProbedFile probed;
    for (std::string line; std::getline(lines, line);) {
        auto [section, fields] = ParseCompactLine(line);
        if (section == "stream") probed.streams.push_back(fields);
        if (section == "format") probed.format = fields;
    }
    return probed;
}

std::vector<ProbedPacket> PacketsInFileOrder(const std::string& path) {
    std::istringstream lines(CommandOutput("ffprobe -v error -of compact -show_entries packet=codec_type,pts_time " + Quoted(path)));
    std::vector<ProbedPacket> packets;
    for (std::string line; std::getline(lines, line);) {
        auto [section, fields] = ParseCompactLine(line);
        if (section == "packet" && fields["pts_time"] != "N/A")
            packets.push_back({fields["codec_type"], std::stod(fields["pts_time"])});
    }
    return packets;
}

std::vector<std::uint8_t> DecodePicture(const std::string& path, int index) {
    return AsSamples<std::uint8_t>(CommandOutput("ffmpeg -v error -i " + Quoted(path) + " -vf 'select=eq(n\\," + std::to_string(index) +
                                          ")' -frames:v 1 -f rawvideo -pix_fmt rgb24 -"));
}

std::vector<std::int16_t> DecodeSound(const std::string& path) {
    return AsSamples<std::int16_t>(CommandOutput("ffmpeg -v error -i " + Quoted(path) + " -vn -f s16le -ac 2 -ar 48000 -"));
}

void ExpectRecordingOfRun(const std::string& path, double endSeconds) {
    SCOPED_TRACE(path);
    const ProbedFile probed = Probe(path);
    ASSERT_EQ(probed.streams.size(), 2u);
    const Fields* video = probed.stream("video");
    ASSERT_NE(video, nullptr);
    ASSERT_NE(probed.stream("audio"), nullptr);
    // Matroska's millisecond clock makes its readers guess 19001/317.
    EXPECT_NEAR(RateOf(video->at("r_frame_rate")), 60000.0 / 1001, 1e-3) << video->at("r_frame_rate");
    ASSERT_TRUE(probed.format.count("duration"));
    // The last picture is the frame in progress at the end, which lasts up to
    // one frame past it; the container reports the length in whole milliseconds.
    EXPECT_NEAR(std::stod(probed.format.at("duration")), endSeconds, 1001.0 / 60000 + 0.001);
}

}  // namespace recording_test

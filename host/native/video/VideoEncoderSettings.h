#pragma once
// The container and codecs a video file gets, chosen by its extension:
// ".mp4" H.264 in 4:2:0 with AAC for watching and sharing, ".mkv" lossless
// RGB video with FLAC for exact archives.

#include <optional>
#include <string>
#include <utility>
#include <vector>

extern "C" {
#include <libavutil/pixfmt.h>
}

namespace host {

struct VideoEncoderChoice {
    std::string name;                                          // libavcodec's name of the encoder
    std::vector<std::pair<std::string, std::string>> options;  // its private options
    int keyframeInterval = 0;                                  // frames between keyframes
    long bitRate = 0;                                          // for encoders without a quality setting
};

struct VideoEncoderSettings {
    std::string container;                      // libavformat's name of the muxer
    std::vector<VideoEncoderChoice> video;      // tried in order; the first that opens is used
    AVPixelFormat pixelFormat = AV_PIX_FMT_NONE;  // what the video encoder gets
    std::string audioEncoder;
    long audioBitRate = 0;                      // 0 for lossless codecs
};

// The settings for a file name by its extension, or none for an extension we do not write.
std::optional<VideoEncoderSettings> VideoEncoderSettingsForPath(const std::string& path);

}  // namespace host

#pragma once
// The container and codecs a video file gets, chosen by its extension:
// ".mp4" H.264 High in 4:2:0 with AAC for watching and sharing, scaled up by
// nearest neighbour and with its index first so that a browser plays it while
// it loads; ".mkv" lossless RGB video with FLAC at the display's size for
// exact archives.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/native/recording/RecordScale.h"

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
    std::string container;                                              // libavformat's name of the muxer
    std::vector<std::pair<std::string, std::string>> containerOptions;  // the muxer's options
    int scale = 1;                                // the picture is this many times the display's size
    std::vector<VideoEncoderChoice> video;        // tried in order; the first that opens is used
    AVPixelFormat pixelFormat = AV_PIX_FMT_NONE;  // what the video encoder gets
    std::string audioEncoder;
    long audioBitRate = 0;  // 0 for lossless codecs
};

// The settings for a file name by its extension, or none for an extension we
// do not write; `mp4Scale` (kSmallestMp4Scale to kLargestMp4Scale) sizes an .mp4.
std::optional<VideoEncoderSettings> VideoEncoderSettingsForPath(const std::string& path, int mp4Scale);

}  // namespace host

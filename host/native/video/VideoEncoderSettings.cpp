#include "host/native/video/VideoEncoderSettings.h"

#include "host/native/recording/RecordingFormat.h"

namespace host {
namespace {

// H.264 at a quality where the intro's thin dotted lines and its fading
// captions keep their colours. Measured on the intro's frames at twice the
// size, decoded and scaled back down: "veryfast" and "superfast" at crf 18
// leave 1.4-3.5% of a fading caption's or the line scene's lit pixels more
// than 48 levels off (their B-frames, psychovisual tuning and deblocking
// smear single pixels), while "ultrafast" leaves at most 0.75%, is the
// quickest, and with CABAC and 8x8 transforms turned back on stays in the
// High profile that phones and browsers expect. Without libx264, a hardware
// encoder at a fixed bit rate.
VideoEncoderSettings Mp4Settings(int scale) {
    const long hardwareBitRate = 8'000'000L * scale * scale / 4;
    return {
        .container = "mp4",
        .containerOptions = {{"movflags", "+faststart"}},
        .scale = scale,
        .video = {{"libx264",
                   {{"preset", "ultrafast"}, {"crf", "18"}, {"profile", "high"}, {"x264-params", "cabac=1:8x8dct=1"}},
                   120,
                   0},
                  {"h264_v4l2m2m", {}, 120, hardwareBitRate},
                  {"h264_vaapi", {}, 120, hardwareBitRate},
                  {"h264_nvenc", {}, 120, hardwareBitRate}},
        .pixelFormat = AV_PIX_FMT_YUV420P,
        .audioEncoder = "aac",
        .audioBitRate = 192'000,
    };
}

// Lossless H.264 straight from the display's RGB words (quantiser 0, no
// colour conversion), so decoding gives back every pixel. Unlike an
// intra-only codec it codes the many unchanged and nearly unchanged frames in
// almost nothing: the intro-like benchmark run is 15 MB instead of FFV1's 206
// MB, and twice as fast. FFV1 stays as the fallback. Lossless, the preset
// changes only speed and size: on the intro, two cores, "ultrafast" takes
// 3.7 s for a 17 MB file where "veryfast" takes 6.5 s for 8.5 MB.
VideoEncoderSettings MkvSettings() {
    return {
        .container = "matroska",
        .containerOptions = {},
        .scale = 1,
        .video = {{"libx264rgb", {{"preset", "ultrafast"}, {"qp", "0"}}, 120, 0},
                  {"ffv1", {{"level", "3"}, {"slices", "4"}, {"slicecrc", "1"}}, 1, 0}},
        .pixelFormat = AV_PIX_FMT_0RGB32,
        .audioEncoder = "flac",
        .audioBitRate = 0,
    };
}

}  // namespace

std::optional<VideoEncoderSettings> VideoEncoderSettingsForPath(const std::string& path, int mp4Scale) {
    const std::optional<RecordingFormat> format = RecordingFormatOf(path);
    if (!format) return std::nullopt;
    return *format == RecordingFormat::Mp4 ? Mp4Settings(mp4Scale) : MkvSettings();
}

}  // namespace host

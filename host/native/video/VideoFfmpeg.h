#pragma once
// Small helpers around FFmpeg's C interface: owners that free its objects and
// its error codes as text.

#include <memory>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/frame.h>
}

namespace host {

struct VideoCodecContextFree {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct VideoFrameFree {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct VideoPacketFree {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};

using VideoCodecContextPtr = std::unique_ptr<AVCodecContext, VideoCodecContextFree>;
using VideoFramePtr = std::unique_ptr<AVFrame, VideoFrameFree>;
using VideoPacketPtr = std::unique_ptr<AVPacket, VideoPacketFree>;

// FFmpeg's text for an error code, e.g. "No space left on device".
inline std::string VideoErrorText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

}  // namespace host

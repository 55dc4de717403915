#pragma once
// One encoder and the stream of the file it writes into: frames go in,
// packets come out stamped in the stream's time base and go to the muxer,
// which interleaves them with the other stream's.

#include <functional>
#include <string>

#include "host/native/video/VideoFfmpeg.h"

namespace host {

class VideoStreamEncoder {
public:
    // Sets up `codec` with `configure` (which fills in the context's format,
    // size, rate and options) and adds its stream to `file`. Returns an
    // FFmpeg error code, 0 on success.
    int open(AVFormatContext& file, const AVCodec& codec,
             const std::function<void(AVCodecContext&, AVDictionary*&)>& configure);

    // The opened encoder, for its frame size, formats and capabilities.
    AVCodecContext& context() { return *context_; }
    // Encodes `frame` (null drains the encoder) and writes every packet ready.
    // Returns an FFmpeg error code, 0 on success.
    int encode(const AVFrame* frame);

private:
    AVFormatContext* file_ = nullptr;
    AVStream* stream_ = nullptr;
    VideoCodecContextPtr context_;
    VideoPacketPtr packet_;
};

}  // namespace host

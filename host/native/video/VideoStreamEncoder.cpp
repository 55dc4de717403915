/*
 * Opens an encoder, ties it to a new stream of the output file, then passes frames through it and
 * hands the finished packets to the muxer. open must succeed before encode, which uses the
 * context, packet and stream it sets up.
 */
#include "host/native/video/VideoStreamEncoder.h"

namespace host {

int VideoStreamEncoder::open(AVFormatContext& file, const AVCodec& codec,
                             const std::function<void(AVCodecContext&, AVDictionary*&)>& configure) {
    file_ = &file;
    context_.reset(avcodec_alloc_context3(&codec));
    packet_.reset(av_packet_alloc());
    if (!context_ || !packet_) return AVERROR(ENOMEM);
    AVDictionary* options = nullptr;
    configure(*context_, options);
    // Has to be set before avcodec_open2, where the encoder puts its headers in extradata for the
    // stream's parameters to copy.
    if (file.oformat->flags & AVFMT_GLOBALHEADER) context_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int result = avcodec_open2(context_.get(), &codec, &options);
    av_dict_free(&options);
    if (result < 0) return result;
    stream_ = avformat_new_stream(&file, nullptr);
    if (!stream_) return AVERROR(ENOMEM);
    stream_->time_base = context_->time_base;
    stream_->avg_frame_rate = context_->framerate;
    stream_->r_frame_rate = context_->framerate;
    return avcodec_parameters_from_context(stream_->codecpar, context_.get());
}

int VideoStreamEncoder::encode(const AVFrame* frame) {
    int result = avcodec_send_frame(context_.get(), frame);
    if (result < 0) return result;
    while ((result = avcodec_receive_packet(context_.get(), packet_.get())) >= 0) {
        // Video encoders leave the duration open; each picture lasts one frame.
        if (packet_->duration == 0 && context_->codec_type == AVMEDIA_TYPE_VIDEO) packet_->duration = 1;
        // The muxer may change the stream's time base when it writes the file header, so both are
        // read afresh here.
        av_packet_rescale_ts(packet_.get(), context_->time_base, stream_->time_base);
        packet_->stream_index = stream_->index;
        // Takes over the packet's data and leaves it blank, ready for the next round.
        result = av_interleaved_write_frame(file_, packet_.get());
        if (result < 0) return result;
    }
    // EAGAIN means the encoder wants another frame, EOF that it is drained.
    return result == AVERROR(EAGAIN) || result == AVERROR_EOF ? 0 : result;
}

}  // namespace host

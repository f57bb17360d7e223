#include "tests/support/kivtest.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/opt.h>
}

#include <memory>

namespace kivtest {
namespace {

struct CodecContextDeleter
{
    void operator()(AVCodecContext *c) const { avcodec_free_context(&c); }
};
struct FrameDeleter
{
    void operator()(AVFrame *f) const { av_frame_free(&f); }
};
struct PacketDeleter
{
    void operator()(AVPacket *p) const { av_packet_free(&p); }
};

const AVCodec *findEncoder(TestCodec codec)
{
    switch (codec) {
    case TestCodec::H264:
        return avcodec_find_encoder_by_name("libx264");
    case TestCodec::Mpeg4:
        return avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    case TestCodec::Mjpeg:
        return avcodec_find_encoder(AV_CODEC_ID_MJPEG);
    }
    return nullptr;
}

void fillPicture(AVFrame *frame, int index)
{
    for (int y = 0; y < frame->height; ++y) {
        uint8_t *row = frame->data[0] + y * frame->linesize[0];
        for (int x = 0; x < frame->width; ++x)
            row[x] = uint8_t(x + y + index * 3);
    }
    for (int p = 1; p < 3; ++p) {
        for (int y = 0; y < frame->height / 2; ++y) {
            uint8_t *row = frame->data[p] + y * frame->linesize[p];
            for (int x = 0; x < frame->width / 2; ++x)
                row[x] = uint8_t(128 + (p == 1 ? x : y) + index * 2);
        }
    }
}

void drain(AVCodecContext *ctx, AVPacket *pkt, std::vector<EncodedPacket> &out)
{
    while (avcodec_receive_packet(ctx, pkt) == 0) {
        out.push_back({QByteArray(reinterpret_cast<const char *>(pkt->data), pkt->size),
                       (pkt->flags & AV_PKT_FLAG_KEY) != 0, pkt->pts});
        av_packet_unref(pkt);
    }
}

} // namespace

std::vector<EncodedPacket> encodeTestStream(TestCodec codec, int width, int height, int frames,
                                            int gopSize)
{
    av_log_set_level(AV_LOG_ERROR);
    std::vector<EncodedPacket> out;
    const AVCodec *encoder = findEncoder(codec);
    if (!encoder)
        return out;
    std::unique_ptr<AVCodecContext, CodecContextDeleter> ctx(avcodec_alloc_context3(encoder));
    ctx->width = width;
    ctx->height = height;
    ctx->time_base = AVRational{1, 25};
    ctx->framerate = AVRational{25, 1};
    ctx->gop_size = gopSize;
    ctx->max_b_frames = 0;
    ctx->pix_fmt = codec == TestCodec::Mjpeg ? AV_PIX_FMT_YUVJ420P : AV_PIX_FMT_YUV420P;
    ctx->thread_count = 1;
    if (codec == TestCodec::H264) {
        av_opt_set(ctx->priv_data, "preset", "ultrafast", 0);
        av_opt_set(ctx->priv_data, "tune", "zerolatency", 0);
    } else if (codec == TestCodec::Mpeg4) {
        ctx->bit_rate = 400000;
    }
    if (avcodec_open2(ctx.get(), encoder, nullptr) < 0)
        return out;

    std::unique_ptr<AVFrame, FrameDeleter> frame(av_frame_alloc());
    frame->format = ctx->pix_fmt;
    frame->width = width;
    frame->height = height;
    if (av_frame_get_buffer(frame.get(), 0) < 0)
        return out;
    std::unique_ptr<AVPacket, PacketDeleter> pkt(av_packet_alloc());

    for (int i = 0; i < frames; ++i) {
        if (av_frame_make_writable(frame.get()) < 0)
            return {};
        fillPicture(frame.get(), i);
        frame->pts = i;
        if (avcodec_send_frame(ctx.get(), frame.get()) < 0)
            return {};
        drain(ctx.get(), pkt.get(), out);
    }
    avcodec_send_frame(ctx.get(), nullptr);
    drain(ctx.get(), pkt.get(), out);
    return out;
}

} // namespace kivtest

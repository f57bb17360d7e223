/*
 * Encodes synthetic pictures with libavcodec into packets that tests can feed to decoders and
 * devices. encodeTestStreams opens one encoder per size, then draws each picture at the first size
 * and scales it for the others, so that the streams show the same scene at the same index. Packets
 * are drained after each picture and once more after a flush at the end. If any setup or encoding
 * step fails, the result is empty instead of partial. encodeTestStream is the same path with a
 * single size.
 */
#include "tests/support/kivtest.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <memory>

namespace kivtest {
namespace {

// The FFmpeg free functions take the address of a pointer and null it. Here that is the deleter's
// own parameter, so the unique_ptr isn't touched.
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
struct ScalerDeleter
{
    void operator()(SwsContext *s) const { sws_freeContext(s); }
};

// H.264 is looked up by name because openEncoder sets options private to libx264. The result is
// null when the FFmpeg build lacks the encoder.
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

// Draws a diagonal gradient that shifts with the index, so successive pictures differ. Luma at
// (10, 20) in picture 5 is 10 + 20 + 15 = 45; larger sums wrap at 256.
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

// Fresh noise in every picture, as an image sensor gives (which keeps every
// P picture expensive); `salt` keeps the sizes of one picture apart.
void addSensorNoise(AVFrame *frame, int index, int salt)
{
    // The seed depends on the index and salt alone, so a rerun gives the same noise while pictures
    // and sizes differ from one another.
    quint32 seed = 0x9E3779B9u * quint32(index + 1) + quint32(salt) * 0x85EBCA6Bu;
    const auto noise = [&seed](int amplitude) {
        seed = seed * 1664525u + 1013904223u;
        // The top byte is used because the low bits of such a generator repeat quickly. For
        // amplitude 3 the remainder is 0 to 6, which gives -3 to 3.
        return int((seed >> 24) % quint32(2 * amplitude + 1)) - amplitude;
    };
    for (int p = 0; p < 3; ++p) {
        const int w = p ? frame->width / 2 : frame->width;
        const int h = p ? frame->height / 2 : frame->height;
        const int amplitude = p ? 2 : 3;
        for (int y = 0; y < h; ++y) {
            uint8_t *row = frame->data[p] + y * frame->linesize[p];
            // Clamping keeps noise at the ends of the range from wrapping: 254 + 3 becomes 255,
            // not 1.
            for (int x = 0; x < w; ++x)
                row[x] = uint8_t(std::clamp(row[x] + noise(amplitude), 0, 255));
        }
    }
}

// A scene in picture-relative coordinates (so every size shows the same):
// a gradient, three moving boxes and a striped one.
void fillCameraLikePicture(AVFrame *frame, int index)
{
    const int w = frame->width;
    const int h = frame->height;
    struct Box
    {
        int x, y, w, h, value;
    };
    // The first box moves right, the second left and the third down, each wrapping round. At width
    // 160, picture 10 has the first at x = 32 and the second at 160 - 20 - 16 = 124. A box partly
    // outside the picture is cut off by the per-pixel test, and where boxes overlap the later one
    // wins.
    const Box boxes[] = {
        {(index * w / 50) % w, h / 5, w / 8, h / 6, 220},
        {w - (index * w / 80) % w - w / 10, h / 2, w / 10, h / 4, 40},
        {w / 3, (index * h / 60) % h, w / 12, h / 8, 160},
    };
    const int stripeX = (index * w / 120) % w;
    for (int y = 0; y < h; ++y) {
        uint8_t *row = frame->data[0] + y * frame->linesize[0];
        for (int x = 0; x < w; ++x) {
            // Stays within a byte without clamping: the terms reach at most 24 + 149 + 59 = 232.
            int value = 24 + x * 150 / w + y * 60 / h;
            for (const Box &box : boxes) {
                if (x >= box.x && x < box.x + box.w && y >= box.y && y < box.y + box.h)
                    value = box.value;
            }
            // The striped box is drawn over the others. At width 160 the divisor is 160 / 48 = 3,
            // so bright and dark stripes are 3 pixels wide; std::max avoids a division by zero
            // below width 48.
            if (x >= stripeX && x < stripeX + w / 6 && y > h * 2 / 3)
                value = ((x - stripeX) * 16 / std::max(1, w / 48)) % 32 < 16 ? 200 : 50;
            row[x] = uint8_t(value);
        }
    }
    for (int p = 1; p < 3; ++p) {
        for (int y = 0; y < h / 2; ++y) {
            uint8_t *row = frame->data[p] + y * frame->linesize[p];
            for (int x = 0; x < w / 2; ++x)
                row[x] = uint8_t(p == 1 ? 110 + x * 40 / w : 140 - y * 40 / h);
        }
    }
}

// Any nonzero answer ends the loop, be it a need for more input, the end of the stream or an
// error. The bytes are copied into the QByteArray before the packet is unreferenced, as its buffer
// is gone afterwards.
void drain(AVCodecContext *ctx, AVPacket *pkt, std::vector<EncodedPacket> &out)
{
    while (avcodec_receive_packet(ctx, pkt) == 0) {
        out.push_back({QByteArray(reinterpret_cast<const char *>(pkt->data), pkt->size),
                       (pkt->flags & AV_PKT_FLAG_KEY) != 0, pkt->pts});
        av_packet_unref(pkt);
    }
}

// One output size with what it needs; a null scaler marks the encoder whose frame is drawn
// directly.
struct Encoder
{
    std::unique_ptr<AVCodecContext, CodecContextDeleter> context;
    std::unique_ptr<AVFrame, FrameDeleter> frame;
    std::unique_ptr<SwsContext, ScalerDeleter> scaler; // from the first size; none for it
    std::vector<EncodedPacket> packets;
};

// Fields and private options are set before avcodec_open2, which reads them. The frame is
// allocated last, from the format and size of the opened context.
bool openEncoder(Encoder &encoder, const AVCodec *codec, TestCodec kind, QSize size, int gopSize,
                 TestPictures pictures)
{
    encoder.context.reset(avcodec_alloc_context3(codec));
    AVCodecContext *ctx = encoder.context.get();
    if (!ctx)
        return false;
    ctx->width = size.width();
    ctx->height = size.height();
    // One tick is one picture at 25 per second, so the picture index serves directly as pts; pts
    // 50 is two seconds in.
    ctx->time_base = AVRational{1, 25};
    ctx->framerate = AVRational{25, 1};
    ctx->gop_size = gopSize;
    // Without B pictures, packets come out in the order the pictures went in.
    ctx->max_b_frames = 0;
    ctx->pix_fmt = kind == TestCodec::Mjpeg ? AV_PIX_FMT_YUVJ420P : AV_PIX_FMT_YUV420P;
    ctx->thread_count = 1;
    if (kind == TestCodec::H264) {
        const bool camera = pictures == TestPictures::CameraLike;
        // "veryfast" keeps CABAC, deblocking and 8x8 transforms (High profile).
        av_opt_set(ctx->priv_data, "preset", camera ? "veryfast" : "ultrafast", 0);
        av_opt_set(ctx->priv_data, "tune", "zerolatency", 0);
        if (camera)
            av_opt_set(ctx->priv_data, "profile", "high", 0);
    } else if (kind == TestCodec::Mpeg4) {
        ctx->bit_rate = 400000;
    }
    if (avcodec_open2(ctx, codec, nullptr) < 0)
        return false;
    encoder.frame.reset(av_frame_alloc());
    if (!encoder.frame)
        return false;
    encoder.frame->format = ctx->pix_fmt;
    encoder.frame->width = ctx->width;
    encoder.frame->height = ctx->height;
    return av_frame_get_buffer(encoder.frame.get(), 0) >= 0;
}

} // namespace

std::vector<EncodedPacket> encodeTestStream(TestCodec codec, int width, int height, int frames,
                                            int gopSize, TestPictures pictures)
{
    auto streams = encodeTestStreams(codec, {QSize(width, height)}, frames, gopSize, pictures);
    // front() needs a stream to exist, and a failed run returns none.
    return streams.empty() ? std::vector<EncodedPacket>() : std::move(streams.front());
}

std::vector<std::vector<EncodedPacket>> encodeTestStreams(TestCodec codec,
                                                          const QList<QSize> &sizes, int frames,
                                                          int gopSize, TestPictures pictures)
{
    av_log_set_level(AV_LOG_ERROR);
    const AVCodec *found = findEncoder(codec);
    if (!found || sizes.isEmpty())
        return {};
    // Sized once and never grown, so the encoder's index can be taken from its address further
    // down.
    std::vector<Encoder> encoders(size_t(sizes.size()));
    for (qsizetype i = 0; i < sizes.size(); ++i) {
        Encoder &encoder = encoders[size_t(i)];
        if (!openEncoder(encoder, found, codec, sizes.at(i), gopSize, pictures))
            return {};
        if (i > 0) {
            const AVCodecContext *from = encoders.front().context.get();
            encoder.scaler.reset(sws_getContext(from->width, from->height, from->pix_fmt,
                                                encoder.context->width, encoder.context->height,
                                                encoder.context->pix_fmt, SWS_BILINEAR, nullptr,
                                                nullptr, nullptr));
            if (!encoder.scaler)
                return {};
        }
    }
    std::unique_ptr<AVPacket, PacketDeleter> pkt(av_packet_alloc());
    if (!pkt)
        return {};

    for (int i = 0; i < frames; ++i) {
        // The first encoder comes first in the inner loop, so its frame already holds picture i,
        // noise included, when the others scale from it.
        AVFrame *source = encoders.front().frame.get();
        for (Encoder &encoder : encoders) {
            AVFrame *frame = encoder.frame.get();
            // The encoder may still hold a reference to the buffer sent last time; this gives the
            // frame one of its own before it is drawn over.
            if (av_frame_make_writable(frame) < 0)
                return {};
            if (!encoder.scaler) {
                if (pictures == TestPictures::CameraLike)
                    fillCameraLikePicture(frame, i);
                else
                    fillPicture(frame, i);
            } else {
                sws_scale(encoder.scaler.get(), source->data, source->linesize, 0, source->height,
                          frame->data, frame->linesize);
            }
            // Scaling averages the noise away: every size gets its own, as a
            // camera's smaller stream carries what its encoder sees.
            if (pictures == TestPictures::CameraLike)
                addSensorNoise(frame, i, int(&encoder - encoders.data()));
            frame->pts = i;
            // Draining after each send makes room in the encoder, which otherwise could refuse the
            // next picture.
            if (avcodec_send_frame(encoder.context.get(), frame) < 0)
                return {};
            drain(encoder.context.get(), pkt.get(), encoder.packets);
        }
    }
    std::vector<std::vector<EncodedPacket>> out;
    for (Encoder &encoder : encoders) {
        // A null frame marks the end of the stream and makes the encoder release what it still
        // holds.
        avcodec_send_frame(encoder.context.get(), nullptr);
        drain(encoder.context.get(), pkt.get(), encoder.packets);
        // Streams are added in the order of the sizes, so out[i] belongs to sizes[i].
        out.push_back(std::move(encoder.packets));
    }
    return out;
}

} // namespace kivtest

#include "tests/support/kivtest.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <memory>
#include <string>

namespace {

struct Decoded
{
    int frames = 0;
    bool allYuv420 = true;
    int width = 0;
    int height = 0;
};

Decoded decodeAll(AVCodecID id, const std::vector<kivtest::EncodedPacket> &packets)
{
    Decoded result;
    const AVCodec *decoder = avcodec_find_decoder(id);
    AVCodecContext *ctx = avcodec_alloc_context3(decoder);
    EXPECT_EQ(avcodec_open2(ctx, decoder, nullptr), 0);
    AVPacket *pkt = av_packet_alloc();
    AVFrame *frame = av_frame_alloc();
    auto receive = [&] {
        while (avcodec_receive_frame(ctx, frame) == 0) {
            ++result.frames;
            result.allYuv420 = result.allYuv420
                               && (frame->format == AV_PIX_FMT_YUV420P
                                   || frame->format == AV_PIX_FMT_YUVJ420P);
            result.width = frame->width;
            result.height = frame->height;
            av_frame_unref(frame);
        }
    };
    for (const auto &p : packets) {
        av_new_packet(pkt, int(p.data.size()));
        memcpy(pkt->data, p.data.constData(), size_t(p.data.size()));
        EXPECT_EQ(avcodec_send_packet(ctx, pkt), 0);
        av_packet_unref(pkt);
        receive();
    }
    avcodec_send_packet(ctx, nullptr);
    receive();
    av_frame_free(&frame);
    av_packet_free(&pkt);
    avcodec_free_context(&ctx);
    return result;
}

struct CodecCase
{
    kivtest::TestCodec codec;
    AVCodecID decoder;
};

class TestEncoder : public ::testing::TestWithParam<CodecCase>
{};

TEST_P(TestEncoder, streamDecodesBackFrameForFrame)
{
    const auto packets = kivtest::encodeTestStream(GetParam().codec, 320, 240, 10);
    ASSERT_EQ(packets.size(), 10u);
    EXPECT_TRUE(packets.front().key);
    const Decoded d = decodeAll(GetParam().decoder, packets);
    EXPECT_EQ(d.frames, 10);
    EXPECT_TRUE(d.allYuv420);
    EXPECT_EQ(d.width, 320);
    EXPECT_EQ(d.height, 240);
}

INSTANTIATE_TEST_SUITE_P(Codecs, TestEncoder,
                         ::testing::Values(CodecCase{kivtest::TestCodec::H264, AV_CODEC_ID_H264},
                                           CodecCase{kivtest::TestCodec::Mpeg4, AV_CODEC_ID_MPEG4},
                                           CodecCase{kivtest::TestCodec::Mjpeg, AV_CODEC_ID_MJPEG}),
                         [](const auto &info) {
                             return std::string(avcodec_get_name(info.param.decoder));
                         });

TEST(TestEncoder, keyFramesFollowGopSize)
{
    const auto packets = kivtest::encodeTestStream(kivtest::TestCodec::H264, 160, 120, 9, 4);
    ASSERT_EQ(packets.size(), 9u);
    for (size_t i = 0; i < packets.size(); ++i)
        EXPECT_EQ(packets[i].key, i % 4 == 0) << "frame " << i;
}

} // namespace

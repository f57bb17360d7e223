/*
 * Proves the streams of kivtest's test encoder against FFmpeg's own decoders. The tests encode a
 * few pictures, and decodeAll runs the packets through a fresh decoder and sums up the frames as a
 * Decoded, which is compared with the size and count asked for. Key picture placement is read from
 * the packets' key flags, and the x264 settings from the bytes of the first packet, both without
 * decoding.
 */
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
    // Once cleared it stays false. With no frames at all it stays true, so it means something only
    // together with the count.
    bool allYuv420 = true;
    int width = 0;
    int height = 0;
};

// The failures here are EXPECT ones because gtest's ASSERT macros need a function returning void.
Decoded decodeAll(AVCodecID id, const std::vector<kivtest::EncodedPacket> &packets)
{
    Decoded result;
    const AVCodec *decoder = avcodec_find_decoder(id);
    AVCodecContext *ctx = avcodec_alloc_context3(decoder);
    EXPECT_EQ(avcodec_open2(ctx, decoder, nullptr), 0);
    AVPacket *pkt = av_packet_alloc();
    AVFrame *frame = av_frame_alloc();
    // A packet may yield no frame yet or several, so this reads until the decoder has none to
    // give.
    auto receive = [&] {
        while (avcodec_receive_frame(ctx, frame) == 0) {
            ++result.frames;
            // YUVJ420P has the same plane layout with full-range values, as JPEG pictures use.
            result.allYuv420 = result.allYuv420
                               && (frame->format == AV_PIX_FMT_YUV420P
                                   || frame->format == AV_PIX_FMT_YUVJ420P);
            result.width = frame->width;
            result.height = frame->height;
            av_frame_unref(frame);
        }
    };
    for (const auto &p : packets) {
        // Allocates the padding past the data that FFmpeg's decoders may read into; the QByteArray
        // does not promise it.
        av_new_packet(pkt, int(p.data.size()));
        memcpy(pkt->data, p.data.constData(), size_t(p.data.size()));
        EXPECT_EQ(avcodec_send_packet(ctx, pkt), 0);
        av_packet_unref(pkt);
        receive();
    }
    // The null packet starts draining: frames the decoder still holds back come out in the last
    // receive, else the count could fall short.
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
    // Stops here on a wrong count, as front() on an empty vector is undefined.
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
                             // Becomes the test's name suffix, such as h264; gtest takes only
                             // letters, digits and underscores there.
                             return std::string(avcodec_get_name(info.param.decoder));
                         });

TEST(TestEncoder, keyFramesFollowGopSize)
{
    // Nine pictures with a GOP of 4 put keys at 0, 4 and 8, so two full groups are seen.
    const auto packets = kivtest::encodeTestStream(kivtest::TestCodec::H264, 160, 120, 9, 4);
    ASSERT_EQ(packets.size(), 9u);
    for (size_t i = 0; i < packets.size(); ++i)
        EXPECT_EQ(packets[i].key, i % 4 == 0) << "frame " << i;
}

} // namespace

namespace {

// libx264 writes its settings into the first key picture (an SEI message).
bool hasSetting(const kivtest::EncodedPacket &packet, const char *setting)
{
    // The spaces on both sides make it match a whole setting: "cabac=1" is not found in
    // "cabac=10".
    return packet.data.contains(QByteArray(" ") + setting + ' ');
}

TEST(TestEncoder, cameraLikeStreamIsHighProfileWithCabacAndDeblocking)
{
    const auto fast = kivtest::encodeTestStream(kivtest::TestCodec::H264, 320, 180, 2, 25);
    const auto camera = kivtest::encodeTestStream(kivtest::TestCodec::H264, 320, 180, 2, 25,
                                                  kivtest::TestPictures::CameraLike);
    ASSERT_EQ(fast.size(), 2u);
    ASSERT_EQ(camera.size(), 2u);
    EXPECT_TRUE(hasSetting(fast.front(), "cabac=0"));
    EXPECT_TRUE(hasSetting(camera.front(), "cabac=1"));
    EXPECT_TRUE(hasSetting(camera.front(), "deblock=1:0:0"));
    EXPECT_TRUE(hasSetting(camera.front(), "8x8dct=1")); // a High profile tool
    const Decoded d = decodeAll(AV_CODEC_ID_H264, camera);
    EXPECT_EQ(d.frames, 2);
    EXPECT_EQ(d.width, 320);
}

TEST(TestEncoder, streamsAtSeveralSizesShareTheirKeyPictures)
{
    const auto streams = kivtest::encodeTestStreams(
        kivtest::TestCodec::H264, {QSize(320, 180), QSize(160, 90)}, 6, 3,
        kivtest::TestPictures::CameraLike);
    ASSERT_EQ(streams.size(), 2u);
    ASSERT_EQ(streams[0].size(), 6u);
    ASSERT_EQ(streams[1].size(), 6u);
    // Compares the streams only with each other, not with the GOP size of 3.
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(streams[1][i].key, streams[0][i].key) << "frame " << i;
    EXPECT_EQ(decodeAll(AV_CODEC_ID_H264, streams[1]).width, 160);
    EXPECT_EQ(decodeAll(AV_CODEC_ID_H264, streams[0]).width, 320);
}

} // namespace

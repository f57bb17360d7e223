/*
 * Checks the path from coded frame to picture, through QDecoder, which chooses and replaces the
 * codec decoders, and through those decoders directly. Test streams are encoded on the fly with a
 * known luma pattern, so a decoded sample can be compared with what was drawn. Many tests depend
 * on the order of frames: decoding starts at a key frame, and a change of size or codec, or a
 * frame that passes through, ends the running decoder. Pictures come from the fixture's pool and
 * are shared by reference count.
 */
#include "core/app/qmediaframeallocator.h"
#include "core/media/qdecoder.h"
#include "core/media/qvideoacceleration.h"
#include "core/media/qvideodecoderh264.h"
#include "core/media/qvideodecodermjpeg.h"
#include "core/media/qvideodecodermpeg4.h"
#include "tests/support/mediatesthelpers.h"

#include <gtest/gtest.h>

#include <QtCore/QSize>

#include <memory>
#include <vector>

using kivtest::EncodedPacket;
using kivtest::TestCodec;
using mediatest::codedFrame;
using mediatest::frameFormat;

namespace {

// Lets unique_ptr end a decoder through its own deleteThis() instead of a plain delete.
struct DeleteThis
{
    void operator()(IfMediaObject *o) const { o->deleteThis(); }
};

class QDecoderTest : public ::testing::Test
{
protected:
    QIfPtr<IfFrame> frame(const EncodedPacket &p, TestCodec codec, int w, int h, qint64 time = 0)
    {
        return codedFrame(pool, p, frameFormat(codec), w, h, time);
    }

    // Decodes and answers the picture, or null.
    QIfPtr<IfFrame> decode(IfMediaObject &decoder, IfFrame *in)
    {
        IfFrame *out = nullptr;
        if (!decoder.process(in, &out))
            return {};
        // A successful process() leaves a reference in out, and adopt() takes it over without
        // adding another.
        return QIfPtr<IfFrame>::adopt(out);
    }

    static std::vector<EncodedPacket> stream(TestCodec codec, int w, int h, int frames, int gop)
    {
        auto packets = kivtest::encodeTestStream(codec, w, h, frames, gop);
        // A fatal assertion is not possible in a function that returns a value, so callers check
        // the packets again before indexing them.
        EXPECT_EQ(int(packets.size()), frames) << mediatest::codecName(codec);
        return packets;
    }

    // Declared first: pictures and decoders go before the pool.
    QMediaFrameAllocator pool;
    std::unique_ptr<QDecoder, DeleteThis> decoder{new QDecoder(&pool)};
};

TEST_F(QDecoderTest, EachCodecDecodesKeyFrameToPictureWithInputMetadata)
{
    // One QDecoder serves all three codecs in turn, so the first key frame of each also tests the
    // swap from the codec before.
    for (TestCodec codec : {TestCodec::H264, TestCodec::Mpeg4, TestCodec::Mjpeg}) {
        SCOPED_TRACE(mediatest::codecName(codec));
        const auto packets = stream(codec, 320, 240, 6, 6);
        ASSERT_FALSE(packets.empty());
        ASSERT_TRUE(packets[0].key);
        for (size_t i = 0; i < packets.size(); ++i) {
            // Times 40 apart differ for each frame, so metadata taken from the wrong input would
            // show.
            auto in = frame(packets[i], codec, 320, 240, 1000 + qint64(i) * 40);
            auto picture = decode(*decoder, in);
            ASSERT_TRUE(picture) << "frame " << i;
            IfFrameMeta *meta = picture->meta();
            EXPECT_EQ(meta->format(), FrameFormat::Yuv420);
            EXPECT_EQ(meta->width(), 320);
            EXPECT_EQ(meta->height(), 240);
            EXPECT_EQ(meta->time(), 1000 + qint64(i) * 40);
            EXPECT_EQ(meta->channel(), 7);
            EXPECT_EQ(meta->keyFrame(), packets[i].key ? 1 : 0);
            // The encoder draws luma x + y + 3 * index; Motion JPEG comes in
            // full range and is brought to video range.
            const int drawn = 40 + 20 + 3 * int(i);
            // For frame 2 the drawn luma is 66, and Motion JPEG gives 16 + 66 * 219 / 255 = 72.
            // The tolerance of 8 allows for lossy coding.
            const int expected = codec == TestCodec::Mjpeg ? 16 + drawn * 219 / 255 : drawn;
            EXPECT_NEAR(mediatest::sample(picture, 0, 40, 20), expected, 8) << "frame " << i;
        }
        EXPECT_EQ(decoder->format(), frameFormat(codec));
    }
}

TEST_F(QDecoderTest, NoPictureBeforeFirstKeyFrame)
{
    for (TestCodec codec : {TestCodec::H264, TestCodec::Mpeg4}) {
        SCOPED_TRACE(mediatest::codecName(codec));
        // A new decoder for each codec, since the one from the last round is already past its key
        // frame.
        decoder.reset(new QDecoder(&pool));
        // A group length of 4 puts key frames at 0 and 4.
        const auto packets = stream(codec, 176, 144, 8, 4);
        ASSERT_EQ(packets.size(), 8u);
        ASSERT_FALSE(packets[1].key);
        ASSERT_TRUE(packets[4].key);
        // Join the stream in the middle of the first group of pictures.
        for (int i = 1; i < 4; ++i)
            EXPECT_FALSE(decode(*decoder, frame(packets[i], codec, 176, 144))) << i;
        // The codec decoder is created only when a key frame arrives, so there is none yet.
        EXPECT_EQ(decoder->codecDecoder(), nullptr);
        for (int i = 4; i < 8; ++i)
            EXPECT_TRUE(decode(*decoder, frame(packets[i], codec, 176, 144))) << i;
    }
}

TEST_F(QDecoderTest, SizeChangeWaitsForKeyFrameAndRecreatesDecoder)
{
    const auto small = stream(TestCodec::H264, 176, 144, 4, 4);
    // Groups of 2, so frame 1 needs a key frame that this decoder has not seen and frame 2 starts
    // afresh.
    const auto large = stream(TestCodec::H264, 320, 240, 4, 2);
    ASSERT_EQ(large.size(), 4u);
    for (const auto &p : small)
        ASSERT_TRUE(decode(*decoder, frame(p, TestCodec::H264, 176, 144)));

    // The new size arrives at a non-key frame: nothing until its key frame.
    ASSERT_FALSE(large[1].key);
    EXPECT_FALSE(decode(*decoder, frame(large[1], TestCodec::H264, 320, 240)));
    // The decoder for the old size is already gone, although no new one can start yet.
    EXPECT_EQ(decoder->codecDecoder(), nullptr);
    ASSERT_TRUE(large[2].key);
    auto picture = decode(*decoder, frame(large[2], TestCodec::H264, 320, 240));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->meta()->width(), 320);
    EXPECT_EQ(picture->meta()->height(), 240);
    auto *h264 = dynamic_cast<QVideoDecoderH264 *>(decoder->codecDecoder());
    ASSERT_NE(h264, nullptr);
    EXPECT_EQ(h264->width(), 320);
    EXPECT_TRUE(decode(*decoder, frame(large[3], TestCodec::H264, 320, 240)));

    // A change of codec at a key frame swaps the decoder too.
    const auto mjpeg = stream(TestCodec::Mjpeg, 320, 240, 1, 1);
    EXPECT_TRUE(decode(*decoder, frame(mjpeg[0], TestCodec::Mjpeg, 320, 240)));
    EXPECT_NE(dynamic_cast<QVideoDecoderMjpeg *>(decoder->codecDecoder()), nullptr);
}

TEST_F(QDecoderTest, PicturesAudioAndTextPassThroughAndRestartDecoding)
{
    const auto packets = stream(TestCodec::Mpeg4, 176, 144, 6, 3);
    // Starts a decoder, so that the text frame below has something to end.
    ASSERT_TRUE(decode(*decoder, frame(packets[0], TestCodec::Mpeg4, 176, 144)));

    IfFrame *raw = nullptr;
    ASSERT_TRUE(pool.allocateText(&raw, QStringLiteral("Camera not connected")));
    QIfPtr<IfFrame> text = QIfPtr<IfFrame>::adopt(raw);
    ASSERT_TRUE(pool.allocateAudio(&raw, 160, 8000));
    QIfPtr<IfFrame> audio = QIfPtr<IfFrame>::adopt(raw);
    QIfPtr<IfFrame> picture = mediatest::flatPicture(pool, 64, 48, 100);

    // The text frame comes first and ends the running decoder; audio and picture then have to
    // leave that state as it is.
    for (IfFrame *passing : {text.get(), audio.get(), picture.get()}) {
        const int refs = passing->refCount();
        IfFrame *out = nullptr;
        ASSERT_TRUE(decoder->process(passing, &out));
        EXPECT_EQ(out, passing);
        // The frame itself is handed on with one more reference, which the test has to release.
        EXPECT_EQ(passing->refCount(), refs + 1);
        out->release();
        EXPECT_EQ(decoder->codecDecoder(), nullptr);
        EXPECT_EQ(decoder->format(), 0);
    }
    EXPECT_FALSE(decoder->process(text, nullptr));

    // After the text frame the stream must start again at a key frame.
    ASSERT_FALSE(packets[1].key);
    EXPECT_FALSE(decode(*decoder, frame(packets[1], TestCodec::Mpeg4, 176, 144)));
    // Groups of 3 make packet 3 the next key frame.
    ASSERT_TRUE(packets[3].key);
    EXPECT_TRUE(decode(*decoder, frame(packets[3], TestCodec::Mpeg4, 176, 144)));
}

TEST_F(QDecoderTest, UnsupportedCodecTypeGivesNoPicture)
{
    // With groups of 1 both packets are key frames, so a missing key frame cannot be the reason
    // for the refusal.
    const auto packets = stream(TestCodec::Mjpeg, 64, 48, 2, 1);
    for (const auto &p : packets) {
        auto in = codedFrame(pool, p, 3, 64, 48);
        EXPECT_FALSE(decode(*decoder, in));
        EXPECT_EQ(decoder->codecDecoder(), nullptr);
        // The unsupported type is still remembered as the current format, though no codec decoder
        // is made for it.
        EXPECT_EQ(decoder->format(), 3);
    }
    // A supported type at a key frame decodes again.
    EXPECT_TRUE(decode(*decoder, frame(packets[0], TestCodec::Mjpeg, 64, 48)));
    EXPECT_FALSE(decoder->process(nullptr, nullptr));
}

TEST_F(QDecoderTest, SoftwareDecodersRenderDirectlyIntoPoolPictures)
{
    for (TestCodec codec : {TestCodec::H264, TestCodec::Mpeg4, TestCodec::Mjpeg}) {
        SCOPED_TRACE(mediatest::codecName(codec));
        const auto packets = stream(codec, 320, 240, 12, 12);
        // Drives the codec decoders without QDecoder, because lentPictures() and the reference
        // counts belong to this level.
        std::unique_ptr<QVideoDecoderFfmpeg, DeleteThis> codecDecoder;
        if (codec == TestCodec::H264) {
            auto *h264 = new QVideoDecoderH264(&pool);
            codecDecoder.reset(h264);
            EXPECT_FALSE(h264->isAccelerated());
        } else if (codec == TestCodec::Mpeg4) {
            codecDecoder.reset(new QVideoDecoderMPEG4(&pool));
        } else {
            codecDecoder.reset(new QVideoDecoderMjpeg(&pool));
        }
        auto first = decode(*codecDecoder, frame(packets[0], codec, 320, 240));
        ASSERT_TRUE(first);
        if (codec == TestCodec::Mjpeg) {
            // Motion JPEG copies into a picture of its own.
            EXPECT_EQ(codecDecoder->lentPictures(), 0);
            EXPECT_EQ(first->refCount(), 1);
        } else {
            // The picture is FFmpeg's reference picture itself, shared.
            EXPECT_GE(codecDecoder->lentPictures(), 1);
            EXPECT_GE(first->refCount(), 2);
        }
        // Gives up the test's hold on the first picture; from here on only the pictures in kept
        // must not come back.
        first.clear();

        // Pictures handed out are never written again, however long they are
        // kept and whatever FFmpeg still refers to.
        std::vector<QIfPtr<IfFrame>> kept;
        std::vector<int> firstRows;
        for (size_t i = 1; i < packets.size(); ++i) {
            auto picture = decode(*codecDecoder, frame(packets[i], codec, 320, 240));
            ASSERT_TRUE(picture);
            // A kept picture returned again would mean that its memory had been decoded into a
            // second time.
            for (const auto &earlier : kept)
                EXPECT_NE(earlier.get(), picture.get());
            kept.push_back(picture);
            firstRows.push_back(mediatest::sample(picture, 0, 100, 100));
        }
        // Compared only after the whole stream is decoded, so a late write into any earlier
        // picture would be noticed.
        for (size_t i = 0; i < kept.size(); ++i)
            EXPECT_EQ(mediatest::sample(kept[i], 0, 100, 100), firstRows[i]);
        // The decoder may go first; its pictures stay valid.
        codecDecoder.reset();
        EXPECT_EQ(mediatest::sample(kept.back(), 0, 100, 100), firstRows.back());
    }
    // By now the decoders and pictures of all rounds are gone, so a remaining frame would be a
    // leaked reference.
    EXPECT_EQ(pool.frameCount(), 0);
}

TEST_F(QDecoderTest, PictureHasTheStatedSizeWhateverWasDecoded)
{
    // Metadata that disagrees with the coded size: the picture is converted
    // to the stated size, reading only what FFmpeg decoded.
    const auto packets = stream(TestCodec::H264, 320, 240, 2, 2);
    // Half size, double size and an odd size.
    for (QSize stated : {QSize(160, 120), QSize(640, 480), QSize(321, 241)}) {
        // Starts anew, so that no stated size is treated as a change from the one before.
        decoder.reset(new QDecoder(&pool));
        auto picture = decode(*decoder, frame(packets[0], TestCodec::H264, stated.width(),
                                              stated.height()));
        ASSERT_TRUE(picture) << stated.width();
        EXPECT_EQ(picture->meta()->width(), stated.width());
        EXPECT_EQ(picture->meta()->height(), stated.height());
        // Luma 40 + 20 drawn at (40, 20) of the coded picture.
        const int x = 40 * stated.width() / 320;
        const int y = 20 * stated.height() / 240;
        EXPECT_NEAR(mediatest::sample(picture, 0, x, y), 60, 10) << stated.width();
    }
}

TEST_F(QDecoderTest, BrokenInputIsRefused)
{
    const auto packets = stream(TestCodec::H264, 176, 144, 1, 1);
    auto in = frame(packets[0], TestCodec::H264, 176, 144);

    // Garbage at a key frame, then a used size beyond the buffer.
    auto garbage = frame(packets[0], TestCodec::H264, 176, 144);
    // Only the data is spoiled. The key flag and size stay valid, so the frame gets as far as the
    // codec.
    for (int i = 0; i < garbage->size(); ++i)
        garbage->data()[i] = quint8(i * 37);
    EXPECT_FALSE(decode(*decoder, garbage));
    // The data is still good here, so the size alone has to cause the refusal, before anything
    // past the buffer is read.
    in->setSize(in->capacity() + 1);
    EXPECT_FALSE(decode(*decoder, in));
    in->setSize(0);
    EXPECT_FALSE(decode(*decoder, in));

    // A frame whose data fills the whole buffer still decodes (from a padded copy).
    IfFrame *rawFull = nullptr;
    const auto &bytes = packets[0].data;
    ASSERT_TRUE(pool.allocate(int(bytes.size()), &rawFull));
    QIfPtr<IfFrame> full = QIfPtr<IfFrame>::adopt(rawFull);
    // The buffer may be larger than requested, so its real capacity is used. FFmpeg wants zeroed
    // padding after its input, and a frame filled to the end has no room for it.
    const int capacity = full->capacity();
    std::memset(full->data(), 0, size_t(capacity));
    // The packet goes at the very end, with zeros in front, so that its last byte is also the last
    // byte of the buffer.
    std::memcpy(full->data() + capacity - bytes.size(), bytes.constData(), size_t(bytes.size()));
    full->setSize(capacity);
    full->meta()->setFormat(FrameFormat::H264);
    full->meta()->setWidth(176);
    full->meta()->setHeight(144);
    full->meta()->setKeyFrame(1);
    // Starts without any state left over from the refused frames.
    decoder.reset(new QDecoder(&pool));
    EXPECT_TRUE(decode(*decoder, full));
}

} // namespace

namespace {

// With hardware decoding switched off, H.264 still decodes (in software).
TEST_F(QDecoderTest, H264DecodesWithHardwareDecodingSwitchedOff)
{
    // The switch is static and so shared with the other tests; it must stay off while the decoder
    // is created and used.
    QVideoAcceleration::setEnabled(false);
    const auto packets = stream(TestCodec::H264, 320, 240, 2, 2);
    std::unique_ptr<QVideoDecoderH264, DeleteThis> h264(new QVideoDecoderH264(&pool));
    auto picture = decode(*h264, frame(packets[0], TestCodec::H264, 320, 240));
    // Restored before the first fatal assertion, which would otherwise leave the test with the
    // switch still off.
    QVideoAcceleration::setEnabled(true);
    ASSERT_TRUE(picture);
    EXPECT_FALSE(h264->isAccelerated());
    EXPECT_FALSE(QVideoAcceleration::isOffered());
}

} // namespace

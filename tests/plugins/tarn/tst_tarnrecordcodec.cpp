#include "plugins/tarn/tarnarchiveprotocol.h"
#include "plugins/tarn/tarnprotocol.h"
#include "plugins/tarn/tarnrecordcodec.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

const std::vector<const TarnRecordLayout *> &allLayouts()
{
    static const std::vector<const TarnRecordLayout *> layouts = {
        &TarnLoginRecord::layout(),        &TarnRelayLoginRecord::layout(),
        &TarnLoginReply::layout(),         &TarnObjectRequest::layout(),
        &TarnCameraRecord::layout(),       &TarnNameRecord::layout(),
        &TarnAudioNameRecord::layout(),    &TarnStateMasks::layout(),
        &TarnStatusText::layout(),         &TarnEventRecord::layout(),
        &TarnServerState::layout(),        &TarnOutputRecord::layout(),
        &TarnPtzRecord::layout(),          &TarnEncodingRecord::layout(),
        &TarnCodecRecord::layout(),        &TarnPictureSizeRecord::layout(),
        &TarnFrameHeader::layout(),        &TarnArchiveFrameHeader::layout(),
        &TarnArchiveRange::layout(),       &TarnArchiveSeek::layout(),
        &TarnArchiveSeekReply::layout(),   &TarnArchiveFrameRequest::layout(),
        &TarnArchivePictureSize::layout(), &TarnMapRequest::layout(),
        &TarnRecordingMap::layout(),
    };
    return layouts;
}

} // namespace

// A mistyped offset in a field table would silently cut or overwrite a field:
// every field lies within its record and no two fields share a byte.
TEST(TarnRecordCodecTest, EveryLayoutHasItsFieldsWithinTheRecordAndApart)
{
    for (const TarnRecordLayout *layout : allLayouts()) {
        SCOPED_TRACE(layout->name);
        ASSERT_GT(layout->fieldCount, 0);
        std::vector<bool> used(size_t(layout->size), false);
        for (int i = 0; i < layout->fieldCount; ++i) {
            const TarnFieldDesc &field = layout->fields[i];
            const int bytes = field.width * field.count;
            SCOPED_TRACE(field.offset);
            ASSERT_GE(field.offset, 0);
            ASSERT_LE(field.offset + bytes, layout->size);
            for (int b = field.offset; b < field.offset + bytes; ++b) {
                EXPECT_FALSE(used[size_t(b)]) << "byte " << b << " is in two fields";
                used[size_t(b)] = true;
            }
        }
    }
}

// Every value survives a write and a read at once, and a body cut anywhere
// reads the missing fields as zero instead of reading past it.
TEST(TarnRecordCodecTest, ValuesRoundTripAndACutBodyReadsZero)
{
    TarnArchiveFrameHeader header;
    header.channel = 0xFFFFFFFFu;
    header.time = -2;
    header.position = 0x0123456789ABCDEFll;
    header.metaLength = -1;
    header.requestId = 7;
    header.frameNumber = 8;
    header.kind = 9;
    header.payloadLength = 0x7FFFFFFF;
    const QByteArray body = TarnRecordCodec::write(header);
    ASSERT_EQ(body.size(), TarnArchiveFrameHeader::Size);
    const auto back
        = TarnRecordCodec::read<TarnArchiveFrameHeader>(body.constData(), int(body.size()));
    EXPECT_EQ(back.channel, header.channel);
    EXPECT_EQ(back.time, header.time);
    EXPECT_EQ(back.position, header.position);
    EXPECT_EQ(back.metaLength, header.metaLength);
    EXPECT_EQ(back.payloadLength, header.payloadLength);

    const auto cut = TarnRecordCodec::read<TarnArchiveFrameHeader>(body.constData(), 40);
    EXPECT_EQ(cut.position, header.position);
    EXPECT_EQ(cut.metaLength, 0);
    EXPECT_EQ(cut.payloadLength, 0);
    const auto none = TarnRecordCodec::read<TarnArchiveFrameHeader>(nullptr, 64);
    EXPECT_EQ(none.time, 0);

    TarnPtzRecord ptz;
    ptz.channel = 3;
    ptz.operation = 0xFFFF;
    for (int i = 0; i < 6; ++i)
        ptz.d[i] = -1.5 * (i + 1);
    const QByteArray ptzBody = ptz.toBody();
    const TarnPtzRecord ptzBack = TarnPtzRecord::fromBody(ptzBody.constData(), int(ptzBody.size()));
    EXPECT_EQ(ptzBack.operation, 0xFFFF);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(ptzBack.d[i], ptz.d[i]);
}

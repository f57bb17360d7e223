/*
 * Tests the table-driven codec that writes and reads the records, in three steps. First the field
 * tables themselves are checked for fields that overlap or stick out, since the codec takes its
 * offsets from them. Then extreme values go through a write and a read, and shortened or null
 * bodies must read as zeros. Last come the recording map's arrays, whose lengths are given by the
 * message and must be held against the bytes present.
 */
#include "plugins/tarn/tarnarchiveprotocol.h"
#include "plugins/tarn/tarnframeparser.h"
#include "plugins/tarn/tarnprotocol.h"
#include "plugins/tarn/tarnrecordcodec.h"

#include <gtest/gtest.h>

#include <QtCore/QtEndian>

#include <vector>

namespace {

// The list is kept by hand, so a new record's table is checked only once it is added here. It
// stores addresses, which requires layout() to return a reference to an object that outlives the
// call.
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
        &TarnRecordingMap::layout(),       &TarnMediaPart::layout(),
        &TarnMediaText::layout(),          &TarnAudioFrame::Table::layout(),
        &TarnAudioFrame::CodecHeader::layout(),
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
        // One mark per byte, fresh for each layout. Bytes that no field claims are allowed, as in
        // a record with a zero tail.
        std::vector<bool> used(size_t(layout->size), false);
        for (int i = 0; i < layout->fieldCount; ++i) {
            const TarnFieldDesc &field = layout->fields[i];
            // An array is one field: six values of 8 bytes claim 48 bytes.
            const int bytes = field.width * field.count;
            SCOPED_TRACE(field.offset);
            ASSERT_GE(field.offset, 0);
            // Must be an ASSERT: the loop below indexes the marks with these offsets, and going on
            // after a failure would write outside the vector.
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
    // Negative numbers and the largest values show a lost sign or a field written too narrow.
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

    // Position lies within the first 40 bytes and survives. The metaLength was written as -1, all
    // bits set, so any byte of it let through would show as non-zero.
    const auto cut = TarnRecordCodec::read<TarnArchiveFrameHeader>(body.constData(), 40);
    EXPECT_EQ(cut.position, header.position);
    EXPECT_EQ(cut.metaLength, 0);
    EXPECT_EQ(cut.payloadLength, 0);
    const auto none = TarnRecordCodec::read<TarnArchiveFrameHeader>(nullptr, 64);
    EXPECT_EQ(none.time, 0);

    TarnPtzRecord ptz;
    ptz.channel = 3;
    // Would come back as -1 if the 16-bit word were read as signed.
    ptz.operation = 0xFFFF;
    for (int i = 0; i < 6; ++i)
        ptz.d[i] = -1.5 * (i + 1);
    const QByteArray ptzBody = ptz.toBody();
    const TarnPtzRecord ptzBack = TarnPtzRecord::fromBody(ptzBody.constData(), int(ptzBody.size()));
    EXPECT_EQ(ptzBack.operation, 0xFFFF);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(ptzBack.d[i], ptz.d[i]);
}

// A counted array's count is the sender's word: the reader takes no more words
// than the body holds, none for a negative count, and the arrays share what
// follows the header in their order.
TEST(TarnRecordCodecTest, CountedArraysAreReadNoFurtherThanTheBody)
{
    TarnRecordingMap map;
    map.rangeEnd = 9;
    map.flags = TarnRecordingMap::FlagValid;
    map.array1 = {1, 2, 3};
    map.array3 = {4};
    const QByteArray body = map.toBody();
    // Four words of four bytes follow the header: three of array1, none of array2, one of array3.
    ASSERT_EQ(body.size(), TarnRecordingMap::HeaderSize + 16);

    // Writes a false count into a copy; data() detaches it, so the shared body stays as built for
    // the other cases.
    auto withCount = [&](int offset, qint32 count) {
        QByteArray patched = body;
        qToLittleEndian(count, patched.data() + offset);
        return patched;
    };
    struct Case
    {
        const char *what;
        QByteArray body;
        QList<qint32> array1, array2, array3;
    };
    // The words behind the header are 1, 2, 3, 4. A first count of 100 takes all four and leaves
    // nothing for the others. With -5 the first array takes none, so array3, whose count is still
    // 1, gets the word 1. Six bytes hold one whole word, and the half word is dropped.
    const Case cases[] = {
        {"as built", body, {1, 2, 3}, {}, {4}},
        {"first count beyond the body", withCount(32, 100), {1, 2, 3, 4}, {}, {}},
        {"negative first count", withCount(32, -5), {}, {}, {1}},
        {"cut within a word", body.left(TarnRecordingMap::HeaderSize + 6), {1}, {}, {}},
        {"header only", body.left(TarnRecordingMap::HeaderSize), {}, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TarnRecordingMap read;
        read.array2 = {99}; // a reused record keeps nothing of before
        ASSERT_TRUE(TarnRecordingMap::fromBody(c.body.constData(), int(c.body.size()), &read));
        EXPECT_EQ(read.array1, c.array1);
        EXPECT_EQ(read.array2, c.array2);
        EXPECT_EQ(read.array3, c.array3);
        EXPECT_EQ(read.rangeEnd, 9);
        // Stays 16 for the cut bodies too: it is the header's statement, not the number of bytes
        // found.
        EXPECT_EQ(read.payloadLength, 16);
        EXPECT_EQ(read.flags, TarnRecordingMap::FlagValid);
    }
    // The codec alone hands on the raw count; it is the reading of the arrays that treats a
    // negative one as none.
    EXPECT_EQ(TarnRecordCodec::read<TarnRecordingMap>(withCount(32, -5).constData(), 72).count1,
              -5);

    // No header, no record.
    TarnRecordingMap untouched;
    // A marker value: a refused body must leave the caller's map as it was.
    untouched.array1 = {7};
    EXPECT_FALSE(TarnRecordingMap::fromBody(body.constData(), TarnRecordingMap::HeaderSize - 1,
                                            &untouched));
    EXPECT_FALSE(TarnRecordingMap::fromBody(nullptr, 100, &untouched));
    EXPECT_EQ(untouched.array1, QList<qint32>{7});
    EXPECT_EQ(TarnRecordingMap {}.toBody(), QByteArray(TarnRecordingMap::HeaderSize, '\0'));
}

#include "plugins/tarn/tarnarchiveprotocol.h"

#include <QtCore/QtEndian>

#include <algorithm>

QByteArray TarnArchiveRange::toBody() const
{
    TarnRecord r(Size);
    r.setI64(4, begin);
    r.setI64(12, end);
    return r.bytes();
}

TarnArchiveRange TarnArchiveRange::fromBody(const char *data, int length)
{
    const TarnRecord r = TarnRecord::fromBody(data, length, Size);
    TarnArchiveRange range;
    range.begin = r.i64(4);
    range.end = r.i64(12);
    return range;
}

QByteArray TarnArchiveSeek::toBody() const
{
    TarnRecord r(Size);
    r.setI64(0, time);
    r.setU32(8, channelMask);
    r.setI32(12, streamCode);
    r.setI32(16, requestId);
    return r.bytes();
}

TarnArchiveSeek TarnArchiveSeek::fromBody(const char *data, int length)
{
    const TarnRecord r = TarnRecord::fromBody(data, length, Size);
    TarnArchiveSeek seek;
    seek.time = r.i64(0);
    seek.channelMask = r.u32(8);
    seek.streamCode = r.i32(12);
    seek.requestId = r.i32(16);
    return seek;
}

QByteArray TarnArchiveSeekReply::toBody() const
{
    TarnRecord r(Size);
    r.setI64(8, found);
    r.setI32(RequestIdOffset, requestId);
    return r.bytes();
}

TarnArchiveSeekReply TarnArchiveSeekReply::fromBody(const char *data, int length)
{
    const TarnRecord r = TarnRecord::fromBody(data, length, Size);
    TarnArchiveSeekReply reply;
    reply.found = r.i64(8);
    reply.requestId = r.i32(RequestIdOffset);
    return reply;
}

QByteArray TarnArchiveFrameRequest::toBody() const
{
    TarnRecord r(Size);
    r.setI32(0, count);
    r.setI32(8, requestId);
    return r.bytes();
}

TarnArchiveFrameRequest TarnArchiveFrameRequest::fromBody(const char *data, int length)
{
    const TarnRecord r = TarnRecord::fromBody(data, length, Size);
    TarnArchiveFrameRequest request;
    request.count = r.i32(0);
    request.requestId = r.i32(8);
    return request;
}

QByteArray TarnArchivePictureSize::toBody() const
{
    TarnRecord r(Size);
    r.setI32(0, channel);
    r.setI32(8, width);
    r.setI32(12, height);
    return r.bytes();
}

TarnArchivePictureSize TarnArchivePictureSize::fromBody(const char *data, int length)
{
    const TarnRecord r = TarnRecord::fromBody(data, length, Size);
    TarnArchivePictureSize size;
    size.channel = r.i32(0);
    size.width = r.i32(8);
    size.height = r.i32(12);
    return size;
}

QByteArray TarnMapRequest::toBody() const
{
    TarnRecord r(Size);
    r.setU32(0, flags);
    r.setI64(4, begin);
    r.setI64(12, end);
    return r.bytes();
}

TarnMapRequest TarnMapRequest::fromBody(const char *data, int length)
{
    const TarnRecord r = TarnRecord::fromBody(data, length, Size);
    TarnMapRequest request;
    request.flags = r.u32(0);
    request.begin = r.i64(4);
    request.end = r.i64(12);
    return request;
}

QByteArray TarnRecordingMap::toBody() const
{
    const QList<qint32> *arrays[] = {&array1, &array2, &array3};
    qsizetype words = 0;
    for (const QList<qint32> *a : arrays)
        words += a->size();
    TarnRecord r(int(HeaderSize + 4 * words));
    r.setI64(0, rangeBegin);
    r.setI64(8, rangeEnd);
    r.setI64(16, coveredBegin);
    r.setI64(24, coveredEnd);
    r.setI32(32, qint32(array1.size()));
    r.setI32(36, qint32(array2.size()));
    r.setI32(40, qint32(array3.size()));
    r.setI32(44, qint32(4 * words));
    r.setU32(48, flags);
    int offset = HeaderSize;
    for (const QList<qint32> *a : arrays) {
        for (qint32 word : *a) {
            r.setI32(offset, word);
            offset += 4;
        }
    }
    return r.bytes();
}

bool TarnRecordingMap::fromBody(const char *data, int length, TarnRecordingMap *out)
{
    if (!out || !data || length < HeaderSize)
        return false;
    const TarnRecord h = TarnRecord::fromBody(data, length, HeaderSize);
    TarnRecordingMap map;
    map.rangeBegin = h.i64(0);
    map.rangeEnd = h.i64(8);
    map.coveredBegin = h.i64(16);
    map.coveredEnd = h.i64(24);
    map.count1 = h.i32(32);
    map.count2 = h.i32(36);
    map.count3 = h.i32(40);
    map.payloadLength = h.i32(44);
    map.flags = h.u32(48);

    // Words are taken while the body has them, never past its end.
    qint64 offset = HeaderSize;
    auto readArray = [&](qint32 count, QList<qint32> &array) {
        const qint64 available = (qint64(length) - offset) / 4;
        const qint64 n = std::clamp<qint64>(count, 0, std::max<qint64>(available, 0));
        array.reserve(n);
        for (qint64 i = 0; i < n; ++i) {
            array.append(qFromLittleEndian<qint32>(data + offset));
            offset += 4;
        }
    };
    readArray(map.count1, map.array1);
    readArray(map.count2, map.array2);
    readArray(map.count3, map.array3);
    *out = std::move(map);
    return true;
}

QList<qint32> runLengthEncode(const QList<qint32> &cells)
{
    QList<qint32> out;
    qsizetype i = 0;
    const qsizetype n = cells.size();
    while (i < n) {
        qsizetype run = 1;
        while (i + run < n && cells[i + run] == cells[i] && run < 0x7FFFFFFF)
            ++run;
        if (run >= 3) {
            out.append(qint32(0x80000000u | quint32(run)));
            out.append(cells[i]);
            i += run;
            continue;
        }
        // A literal stretch up to the next run of three.
        qsizetype j = i;
        while (j < n) {
            if (j + 2 < n && cells[j] == cells[j + 1] && cells[j] == cells[j + 2])
                break;
            ++j;
        }
        out.append(qint32(j - i));
        for (qsizetype k = i; k < j; ++k)
            out.append(cells[k]);
        i = j;
    }
    return out;
}

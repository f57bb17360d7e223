#include "plugins/tarn/tarnarchiveprotocol.h"

#include "plugins/tarn/tarnrecordcodec.h"

#include <QtCore/QtEndian>

#include <algorithm>

// The records' layouts; TarnRecordCodec builds and reads them.

TARN_RECORD_LAYOUT(TarnArchiveRange, TARN_INT(begin, 4), TARN_INT(end, 12))

TARN_RECORD_LAYOUT(TarnArchiveSeek, TARN_INT(time, 0), TARN_INT(channelMask, 8),
                   TARN_INT(streamCode, 12), TARN_INT(requestId, 16))

TARN_RECORD_LAYOUT(TarnArchiveSeekReply, TARN_INT(found, 8),
                   TARN_INT(requestId, TarnArchiveSeekReply::RequestIdOffset))

TARN_RECORD_LAYOUT(TarnArchiveFrameRequest, TARN_INT(count, 0), TARN_INT(requestId, 8))

TARN_RECORD_LAYOUT(TarnArchivePictureSize, TARN_INT(channel, 0), TARN_INT(width, 8),
                   TARN_INT(height, 12))

TARN_RECORD_LAYOUT(TarnMapRequest, TARN_INT(flags, 0), TARN_INT(begin, 4), TARN_INT(end, 12))

TARN_RECORD_LAYOUT_SIZED(TarnRecordingMap, TarnRecordingMap::HeaderSize, TARN_INT(rangeBegin, 0),
                         TARN_INT(rangeEnd, 8), TARN_INT(coveredBegin, 16),
                         TARN_INT(coveredEnd, 24), TARN_INT(count1, 32), TARN_INT(count2, 36),
                         TARN_INT(count3, 40), TARN_INT(payloadLength, 44), TARN_INT(flags, 48))

QByteArray TarnArchiveRange::toBody() const
{
    return TarnRecordCodec::write(*this);
}

TarnArchiveRange TarnArchiveRange::fromBody(const char *data, int length)
{
    return TarnRecordCodec::read<TarnArchiveRange>(data, length);
}

QByteArray TarnArchiveSeek::toBody() const
{
    return TarnRecordCodec::write(*this);
}

TarnArchiveSeek TarnArchiveSeek::fromBody(const char *data, int length)
{
    return TarnRecordCodec::read<TarnArchiveSeek>(data, length);
}

QByteArray TarnArchiveSeekReply::toBody() const
{
    return TarnRecordCodec::write(*this);
}

TarnArchiveSeekReply TarnArchiveSeekReply::fromBody(const char *data, int length)
{
    return TarnRecordCodec::read<TarnArchiveSeekReply>(data, length);
}

QByteArray TarnArchiveFrameRequest::toBody() const
{
    return TarnRecordCodec::write(*this);
}

TarnArchiveFrameRequest TarnArchiveFrameRequest::fromBody(const char *data, int length)
{
    return TarnRecordCodec::read<TarnArchiveFrameRequest>(data, length);
}

QByteArray TarnArchivePictureSize::toBody() const
{
    return TarnRecordCodec::write(*this);
}

TarnArchivePictureSize TarnArchivePictureSize::fromBody(const char *data, int length)
{
    return TarnRecordCodec::read<TarnArchivePictureSize>(data, length);
}

QByteArray TarnMapRequest::toBody() const
{
    return TarnRecordCodec::write(*this);
}

TarnMapRequest TarnMapRequest::fromBody(const char *data, int length)
{
    return TarnRecordCodec::read<TarnMapRequest>(data, length);
}

QByteArray TarnRecordingMap::toBody() const
{
    TarnRecordingMap header = *this;
    header.count1 = qint32(array1.size());
    header.count2 = qint32(array2.size());
    header.count3 = qint32(array3.size());
    header.payloadLength = qint32(4 * (array1.size() + array2.size() + array3.size()));
    QByteArray body = TarnRecordCodec::write(header);
    body.reserve(HeaderSize + header.payloadLength);
    for (const QList<qint32> *array : {&array1, &array2, &array3}) {
        for (qint32 word : *array) {
            char bytes[4];
            qToLittleEndian(word, bytes);
            body.append(bytes, 4);
        }
    }
    return body;
}

bool TarnRecordingMap::fromBody(const char *data, int length, TarnRecordingMap *out)
{
    if (!out || !data || length < HeaderSize)
        return false;
    TarnRecordingMap map = TarnRecordCodec::read<TarnRecordingMap>(data, length);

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

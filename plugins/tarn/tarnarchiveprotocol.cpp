#include "plugins/tarn/tarnarchiveprotocol.h"

#include "core/app/qcoretimeutils.h"
#include "plugins/tarn/tarnrecordcodec.h"

#include <algorithm>

// The records' layouts; TarnRecordCodec builds and reads them. Only the
// run-length coding of the map's arrays stays code: it is an algorithm, not a
// layout.

TARN_RECORD_LAYOUT(TarnArchiveRange, TARN_INT(begin, 4), TARN_INT(end, 12))

TARN_RECORD_LAYOUT(TarnArchiveSeek, TARN_INT(time, 0), TARN_INT(channelMask, 8),
                   TARN_INT(streamCode, 12), TARN_INT(requestId, 16))

TARN_RECORD_LAYOUT(TarnArchiveSeekReply, TARN_INT(found, 8),
                   TARN_INT(requestId, TarnArchiveSeekReply::RequestIdOffset))

TARN_RECORD_LAYOUT(TarnArchiveFrameRequest, TARN_INT(count, 0), TARN_INT(requestId, 8))

TARN_RECORD_LAYOUT(TarnArchivePictureSize, TARN_INT(channel, 0), TARN_INT(width, 8),
                   TARN_INT(height, 12))

TARN_RECORD_LAYOUT(TarnMapRequest, TARN_INT(flags, 0), TARN_INT(begin, 4), TARN_INT(end, 12))

// The three arrays follow the header in this order; their counts and the
// payload length are written from them.
TARN_RECORD_LAYOUT_CHECKED(TarnRecordingMap, TarnRecordingMap::HeaderSize, TarnBodyCheck::Whole,
                           TARN_INT(rangeBegin, 0), TARN_INT(rangeEnd, 8),
                           TARN_INT(coveredBegin, 16), TARN_INT(coveredEnd, 24),
                           TARN_WORDS(array1, count1, 32), TARN_WORDS(array2, count2, 36),
                           TARN_WORDS(array3, count3, 40), TARN_TAIL_LENGTH(payloadLength, 44),
                           TARN_INT(flags, 48))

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

TarnMapRequest TarnMapRequest::after(qint64 afterMs, qint64 endMs)
{
    TarnMapRequest request;
    request.begin = QCoreTimeUtils::mSecsToLocalFileTime(afterMs + 1);
    request.end = QCoreTimeUtils::mSecsToLocalFileTime(endMs);
    return request;
}

TarnRecordingMap::Recordings TarnRecordingMap::recordingsOf(quint32 channelMask) const
{
    if (!(flags & FlagValid))
        return Recordings::Unknown;
    // The coded words are read as they are: a run's value word and a
    // literal's words are cells; control words are not.
    auto holds = [channelMask](const QList<qint32> &coded) {
        qsizetype i = 0;
        while (i < coded.size()) {
            const quint32 word = quint32(coded[i++]);
            if (word & 0x80000000u) {
                if (i < coded.size() && (word & 0x7FFFFFFFu) && (quint32(coded[i]) & channelMask))
                    return true;
                ++i;
            } else {
                const qsizetype end = std::min<qsizetype>(coded.size(), i + qsizetype(word));
                for (; i < end; ++i) {
                    if (quint32(coded[i]) & channelMask)
                        return true;
                }
            }
        }
        return false;
    };
    if (holds(array1) || holds(array2) || holds(array3))
        return Recordings::Some;
    // Cells of part of the range say nothing about the rest of it.
    if (coveredBegin > rangeBegin || coveredEnd < rangeEnd)
        return Recordings::Unknown;
    return Recordings::None;
}

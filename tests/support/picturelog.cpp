/*
 * Decodes coded test streams into luma checksums and records what a subscriber is shown, so that a
 * test can compare the two. The callback invoke turns incoming frames into entries of m_pictures
 * and m_sequence; the query methods copy or scan these under m_lock, since frames may arrive on
 * another thread. runsSince condenses the recorded sequence into short strings by holding each
 * picture's checksum against the expected one.
 */
#include "tests/support/picturelog.h"

#include "core/media/qdecoder.h"

#include <algorithm>

namespace kivtest {

quint32 lumaChecksum(IfFrame *picture)
{
    if (!picture || picture->meta()->format() != FrameFormat::Yuv420)
        return 0;
    IfFrameRaw *raw = picture->raw();
    const int width = picture->meta()->width();
    const int height = picture->meta()->height();
    quint32 sum = 2166136261u; // FNV-1a over the rows, padding left out
    for (int y = 0; y < height; ++y) {
        // The row offset is widened to 64 bits before the multiplication, so a tall picture with a
        // wide stride can't overflow int.
        const quint8 *row = picture->data() + raw->planeOffset(0) + qint64(y) * raw->stride(0);
        for (int x = 0; x < width; ++x)
            sum = (sum ^ row[x]) * 16777619u;
    }
    return sum;
}

// One decoder takes the whole list, because a predicted picture needs the ones before it. A failed
// allocation gives up the run and returns an empty list rather than a shortened one.
QList<quint32> decodedChecksumList(const std::vector<EncodedPacket> &packets, int width,
                                   int height, IfFrameAllocator *allocator)
{
    QList<quint32> sums;
    QDecoder decoder(allocator);
    for (const EncodedPacket &packet : packets) {
        QIfPtr<IfFrame> coded;
        if (!allocator->allocate(int(packet.data.size()), coded.put()))
            return {};
        std::copy(packet.data.begin(), packet.data.end(), reinterpret_cast<char *>(coded->data()));
        coded->setSize(int(packet.data.size()));
        coded->meta()->setFormat(FrameFormat::H264);
        coded->meta()->setWidth(width);
        coded->meta()->setHeight(height);
        coded->meta()->setKeyFrame(packet.key ? 1 : 0);
        QIfPtr<IfFrame> picture;
        const bool decoded = decoder.process(coded.get(), picture.put()) && picture;
        // A packet without a picture still gets an entry, which keeps sums[i] in step with
        // packets[i].
        sums.append(decoded ? lumaChecksum(picture.get()) : 0);
    }
    return sums;
}

QHash<QByteArray, quint32> decodedChecksums(const std::vector<EncodedPacket> &packets,
                                            int width, int height, IfFrameAllocator *allocator)
{
    const QList<quint32> list = decodedChecksumList(packets, width, height, allocator);
    QHash<QByteArray, quint32> sums;
    for (qsizetype i = 0; i < list.size(); ++i) {
        // Packets that gave no picture are left out, so a lookup of their bytes finds nothing. If
        // two packets had equal bytes, the later checksum would replace the earlier.
        if (list[i] != 0)
            sums.insert(packets[size_t(i)].data, list[i]);
    }
    return sums;
}

// Texts go to the sequence alone, pictures to both lists, and other formats or objects that aren't
// frames are ignored. The checksum is worked out before the lock is taken, so readers don't wait
// for it.
void PictureLog::invoke(int, IfUnknownInterface *object, qint64)
{
    auto frame = QIfPtr<IfFrame>::query(object);
    if (!frame)
        return;
    const int format = frame->meta()->format();
    if (format == FrameFormat::Text) {
        // UTF-16 code units up to the first zero one.
        const auto *units = reinterpret_cast<const char16_t *>(frame->data());
        // The size is in bytes: a negative one counts as empty and an odd last byte is dropped.
        // The bound also stops the search when the text has no terminating zero.
        const qsizetype size = qMax(frame->size(), 0) / 2;
        const QString text = QString::fromUtf16(units, std::find(units, units + size, 0) - units);
        QMutexLocker locker(&m_lock);
        m_pictureLast = false;
        ++m_texts;
        m_sequence.append({true, text, {}});
        return;
    }
    if (format != FrameFormat::Yuv420)
        return;
    const Picture picture {frame->meta()->time(), frame->meta()->channel(),
                           lumaChecksum(frame.get())};
    QMutexLocker locker(&m_lock);
    m_pictures.append(picture);
    m_sequence.append({false, {}, picture});
    m_pictureLast = true;
}

QList<PictureLog::Shown> PictureLog::sequence() const
{
    QMutexLocker locker(&m_lock);
    return m_sequence;
}

qsizetype PictureLog::textCount() const
{
    QMutexLocker locker(&m_lock);
    return m_texts;
}

bool PictureLog::pictureAfterLastText() const
{
    QMutexLocker locker(&m_lock);
    return m_pictureLast;
}

QList<PictureLog::Picture> PictureLog::pictures() const
{
    QMutexLocker locker(&m_lock);
    return m_pictures;
}

bool PictureLog::shown(qint64 time, int channel) const
{
    QMutexLocker locker(&m_lock);
    return std::any_of(m_pictures.begin(), m_pictures.end(), [&](const Picture &p) {
        return p.time == time && (channel < 0 || p.channel == channel);
    });
}

qsizetype PictureLog::count() const
{
    QMutexLocker locker(&m_lock);
    return m_pictures.size();
}

// Consecutive whole pictures extend an open run, and anything else closes it first. Pictures 4, 5,
// a wrong 6, then 7, a text and 9 give "4-5", "6!", "7", the text's name and "9".
QStringList PictureLog::runsSince(qsizetype from,
                                  const std::function<int(const Picture &)> &numberOf,
                                  const std::function<quint32(const Picture &, int)> &checksumOf,
                                  const std::function<QString(const QString &)> &textName) const
{
    QStringList out;
    // A negative start means that no run is open, so numberOf must give whole pictures numbers
    // from 0 up.
    int runStart = -1;
    int runEnd = -1;
    const auto closeRun = [&] {
        if (runStart < 0)
            return;
        out << (runStart == runEnd ? QString::number(runStart)
                                   : QStringLiteral("%1-%2").arg(runStart).arg(runEnd));
        runStart = runEnd = -1;
    };
    // sequence() returns a copy made under the lock, so the three callbacks run unlocked and may
    // query this log themselves.
    for (const Shown &e : sequence().mid(from)) {
        if (e.isText) {
            closeRun();
            out << textName(e.text);
            continue;
        }
        const int k = numberOf(e.picture);
        const bool whole = e.picture.checksum == checksumOf(e.picture, k);
        if (whole && runStart >= 0 && k == runEnd + 1) {
            runEnd = k;
            continue;
        }
        closeRun();
        if (whole)
            runStart = runEnd = k;
        else
            out << QString::number(k) + QLatin1Char('!');
    }
    closeRun();
    return out;
}

} // namespace kivtest

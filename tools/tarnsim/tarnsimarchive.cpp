#include "tools/tarnsim/tarnsimarchive.h"

#include "core/app/qcoretimeutils.h"
#include "tools/tarnsim/tarnsimwire.h"

#include <algorithm>

namespace {

constexpr int MapCells = 1500;

qint64 toTicks(qint64 ms)
{
    return QCoreTimeUtils::mSecsToLocalFileTime(ms);
}

qint64 toMs(qint64 ticks)
{
    return QCoreTimeUtils::localFileTimeToMSecs(ticks);
}

} // namespace

void TarnSimArchive::addPicture(int channel, qint64 timeMs, bool key, const QByteArray &coded,
                                const QStringList &metadata, int format, int width, int height)
{
    Recording recording;
    recording.channel = channel;
    recording.timeMs = timeMs;
    recording.kind = key ? TarnArchiveFrameHeader::KindKey1 : 0;
    const QByteArray picture = coded.isEmpty() ? QByteArray(16, '\x5A') : coded;
    recording.payload = TarnSimWire::mediaPart(format, width, height, picture);
    if (!metadata.isEmpty()) {
        const QByteArray block = TarnSimWire::metadata(metadata);
        recording.payload += block;
        recording.metaLength = qint32(block.size());
    }
    addRecording(recording);
}

void TarnSimArchive::addRecording(const Recording &recording)
{
    QMutexLocker locker(&m_lock);
    const auto at = std::upper_bound(
        m_recordings.begin(), m_recordings.end(), recording.timeMs,
        [](qint64 time, const Recording &r) { return time < r.timeMs; });
    m_recordings.insert(at, recording);
}

void TarnSimArchive::clearRecordings()
{
    QMutexLocker locker(&m_lock);
    m_recordings.clear();
}

void TarnSimArchive::setRange(qint64 beginMs, qint64 endMs)
{
    QMutexLocker locker(&m_lock);
    m_range = std::make_pair(beginMs, endMs);
}

void TarnSimArchive::setMapCells(const QList<qint32> &cells1, const QList<qint32> &cells2,
                                 const QList<qint32> &cells3)
{
    QMutexLocker locker(&m_lock);
    m_mapCells = std::array<QList<qint32>, 3>{cells1, cells2, cells3};
}

void TarnSimArchive::setMapCoverage(double fraction)
{
    QMutexLocker locker(&m_lock);
    m_coverage = std::clamp(fraction, 0.0, 1.0);
}

void TarnSimArchive::setMapFlags(quint32 flags)
{
    QMutexLocker locker(&m_lock);
    m_mapFlags = flags;
}

void TarnSimArchive::setAnswerMaps(bool answer)
{
    QMutexLocker locker(&m_lock);
    m_answerMaps = answer;
}

void TarnSimArchive::setAnswerSeeks(bool answer)
{
    QMutexLocker locker(&m_lock);
    m_answerSeeks = answer;
}

QList<qint32> TarnSimArchive::mapCells(int array, qint64 beginMs, qint64 endMs) const
{
    QMutexLocker locker(&m_lock);
    if (array < 1 || array > 3)
        return {};
    if (m_mapCells)
        return (*m_mapCells)[size_t(array - 1)];
    QList<qint32> cells(MapCells, 0);
    const qint64 span = endMs - beginMs;
    if (array != 1 || span <= 0)
        return cells;
    for (const Recording &r : m_recordings) {
        if (r.timeMs < beginMs || r.timeMs >= endMs || r.channel < 0 || r.channel > 31)
            continue;
        const qint64 cell = (r.timeMs - beginMs) * MapCells / span;
        cells[cell] = qint32(quint32(cells[cell]) | (1u << r.channel));
    }
    return cells;
}

void TarnSimArchive::onFrame(TarnSimSession &session, int type, const QByteArray &body)
{
    const TarnSimRole role = session.role();
    const bool playback = role == TarnSimRole::Second;
    if (playback && type == TarnFrameType::RangeRequest && session.isLoggedIn()) {
        TarnArchiveRange range;
        {
            QMutexLocker locker(&m_lock);
            if (m_range) {
                range.begin = toTicks(m_range->first);
                range.end = toTicks(m_range->second);
            } else if (!m_recordings.isEmpty()) {
                range.begin = toTicks(m_recordings.first().timeMs);
                range.end = toTicks(m_recordings.last().timeMs);
            }
        }
        session.send(TarnFrameType::RangeReply, TarnSimWire::archiveRange(range.begin, range.end));
    } else if (playback && type == TarnFrameType::ArchiveSeek) {
        onSeek(session, body);
    } else if (playback && type == TarnFrameType::ArchiveFrameRequest) {
        onFrameRequest(session, body);
    } else if (role == TarnSimRole::Media && type == TarnFrameType::MapRequest) {
        onMapRequest(session, body);
    }
}

void TarnSimArchive::onClosed(TarnSimSession &session)
{
    QMutexLocker locker(&m_lock);
    m_cursors.erase(session.id());
}

void TarnSimArchive::onSeek(TarnSimSession &session, const QByteArray &body)
{
    if (!session.isLoggedIn())
        return;
    const TarnArchiveSeek seek = TarnSimWire::archiveSeek(body);
    const qint64 time = toMs(seek.time);
    TarnArchiveSeekReply reply;
    reply.requestId = seek.requestId;
    {
        QMutexLocker locker(&m_lock);
        auto wanted = [&](const Recording &r) {
            return r.channel >= 0 && r.channel < 32 && (seek.channelMask & (1u << r.channel));
        };
        qsizetype start = -1;
        for (qsizetype i = 0; i < m_recordings.size() && m_recordings[i].timeMs <= time; ++i) {
            if (wanted(m_recordings[i]) && m_recordings[i].kind == TarnArchiveFrameHeader::KindKey1)
                start = i;
        }
        if (start < 0) {
            for (qsizetype i = 0; i < m_recordings.size(); ++i) {
                if (wanted(m_recordings[i]) && m_recordings[i].timeMs >= time) {
                    start = i;
                    break;
                }
            }
        }
        Cursor &cursor = m_cursors[session.id()];
        cursor.mask = seek.channelMask;
        cursor.next = start < 0 ? m_recordings.size() : start;
        reply.found = start < 0 ? 0 : toTicks(m_recordings[start].timeMs);
        if (!m_answerSeeks)
            return;
    }
    session.send(TarnFrameType::ArchiveSeekReply,
                 TarnSimWire::seekReply(reply.found, reply.requestId));
}

void TarnSimArchive::onFrameRequest(TarnSimSession &session, const QByteArray &body)
{
    if (!session.isLoggedIn())
        return;
    const TarnArchiveFrameRequest request = TarnSimWire::archiveFrameRequest(body);
    QList<QByteArray> frames;
    {
        QMutexLocker locker(&m_lock);
        auto it = m_cursors.find(session.id());
        if (it == m_cursors.end())
            return;
        Cursor &cursor = it->second;
        qint32 number = 0;
        while (number < request.count && cursor.next < m_recordings.size()) {
            const Recording &r = m_recordings[cursor.next++];
            if (r.channel < 0 || r.channel > 31 || !(cursor.mask & (1u << r.channel)))
                continue;
            TarnArchiveFrameHeader header;
            header.channel = quint32(r.channel);
            header.time = toTicks(r.timeMs);
            header.position = header.time;
            header.metaLength = r.metaLength;
            header.requestId = request.requestId;
            header.frameNumber = number++;
            header.kind = r.kind;
            header.payloadLength = qint32(r.payload.size());
            frames.append(TarnSimWire::archiveHeader(header) + r.payload);
        }
    }
    for (const QByteArray &frame : frames)
        session.send(TarnFrameType::ArchiveFrame, frame);
}

void TarnSimArchive::onMapRequest(TarnSimSession &session, const QByteArray &body)
{
    if (!session.isLoggedIn())
        return;
    const TarnMapRequest request = TarnSimWire::mapRequest(body);
    const qint64 beginMs = toMs(request.begin);
    const qint64 endMs = toMs(request.end);
    double coverage = 1.0;
    quint32 flags = 0;
    {
        QMutexLocker locker(&m_lock);
        if (!m_answerMaps)
            return;
        coverage = m_coverage;
        flags = m_mapFlags;
    }
    TarnRecordingMap map;
    map.rangeBegin = request.begin;
    map.rangeEnd = request.end;
    map.coveredBegin = request.begin;
    map.coveredEnd = coverage >= 1.0
        ? request.end
        : toTicks(beginMs + qint64(double(endMs - beginMs) * coverage));
    map.flags = flags;
    map.array1 = TarnSimWire::runLengthCode(mapCells(1, beginMs, endMs));
    map.array2 = TarnSimWire::runLengthCode(mapCells(2, beginMs, endMs));
    map.array3 = TarnSimWire::runLengthCode(mapCells(3, beginMs, endMs));
    session.send(TarnFrameType::MapReply, TarnSimWire::recordingMap(map));
}

/*
 * Sits between the simulator and the archive and sorts connections into exports and playback from
 * the frames they send before passing those on. An export's frame requests are logged, move the
 * recording clock on and count against the hold limit; held ones wait until release() replays
 * them. Map requests can be answered here instead, by regrouping the archive's map into longer or
 * shorter cells. One mutex guards the lists shared with calling threads.
 */
#include "tools/tarnsim/tarnsimexport.h"

#include "core/app/qcoretimeutils.h"
#include "plugins/tarn/tarnarchiveprotocol.h"
#include "tools/tarnsim/tarnsimwire.h"

#include <algorithm>

TarnSimExport::TarnSimExport(TarnSim *sim, TarnSimArchive *archive) : m_sim(sim), m_archive(archive)
{ }

void TarnSimExport::holdAfter(int count)
{
    QMutexLocker locker(&m_lock);
    m_answerLeft = count;
}

void TarnSimExport::release()
{
    QList<Held> held;
    {
        QMutexLocker locker(&m_lock);
        m_answerLeft = -1;
        held.swap(m_held);
    }
    // Posted because m_open may be followed on the simulator's thread only. The requests go
    // straight to the archive, past onFrame(), so they aren't logged, timed or held twice; those
    // of a closed session are dropped.
    m_sim->post([this, held] {
        for (const Held &request : held) {
            const auto it = m_open.find(request.session);
            if (it != m_open.end())
                m_archive->onFrame(*it->second, TarnFrameType::ArchiveFrameRequest, request.body);
        }
    });
}

int TarnSimExport::heldCount() const
{
    QMutexLocker locker(&m_lock);
    return int(m_held.size());
}

QList<int> TarnSimExport::exportSessions() const
{
    QMutexLocker locker(&m_lock);
    return m_exports;
}

QList<qint32> TarnSimExport::requestIds() const
{
    QMutexLocker locker(&m_lock);
    return m_requestIds;
}

void TarnSimExport::recordOn(qint64 msPerRequest, std::function<qint64()> clock)
{
    m_recordOnStepMs = qMax<qint64>(0, msPerRequest);
    m_recordedOnMs = 0;
    if (clock)
        m_archive->setClock([this, clock] { return clock() + m_recordedOnMs.load(); });
}

void TarnSimExport::setMapCellMs(qint64 cellMs)
{
    m_mapCellMs = qMax<qint64>(0, cellMs);
}

void TarnSimExport::answerMapInCells(TarnSimSession &session, const QByteArray &body, qint64 cellMs)
{
    const TarnMapRequest request = TarnSimWire::mapRequest(body);
    const qint64 askedBegin = QCoreTimeUtils::localFileTimeToMSecs(request.begin);
    const qint64 askedEnd = QCoreTimeUtils::localFileTimeToMSecs(request.end);
    if (askedEnd <= askedBegin)
        return;
    // The second modulo keeps the rounding downwards for times before 1970: with 1000 ms cells,
    // 2500 gives 2000 and -500 gives -1000.
    auto floorToCell = [cellMs](qint64 ms) { return ms - ((ms % cellMs) + cellMs) % cellMs; };
    const qint64 beginMs = floorToCell(askedBegin);
    // An end already on a cell boundary stays, or the reply would gain a cell. With 1000 ms cells,
    // 2500 to 4100 becomes 2000 to 5000, three cells.
    const qint64 endMs
        = askedEnd == floorToCell(askedEnd) ? askedEnd : floorToCell(askedEnd) + cellMs;
    const qint64 cells = (endMs - beginMs) / cellMs;
    // The archive's fine cells split the range evenly; each marks the coarse
    // cells it reaches into.
    const QList<qint32> fine = m_archive->mapCells(1, beginMs, endMs);
    QList<qint32> coarse(cells, 0);
    const qint64 length = endMs - beginMs;
    for (qsizetype i = 0; i < fine.size(); ++i) {
        if (!fine[i])
            continue;
        // Four fine cells over 3000 ms last 750 ms each; the second spans 750 to 1500 and so marks
        // coarse cells 0 and 1 of 1000 ms. A fine cell shorter than 1 ms still counts as 1 ms, so
        // it marks a cell too.
        const qint64 from = i * length / fine.size();
        const qint64 to = std::max(from + 1, (i + 1) * length / fine.size()); // exclusive
        for (qint64 c = from / cellMs; c <= (to - 1) / cellMs && c < cells; ++c)
            coarse[c] = qint32(quint32(coarse[c]) | quint32(fine[i]));
    }
    TarnRecordingMap map;
    map.rangeBegin = QCoreTimeUtils::mSecsToLocalFileTime(beginMs);
    map.rangeEnd = QCoreTimeUtils::mSecsToLocalFileTime(endMs);
    map.coveredBegin = map.rangeBegin;
    map.coveredEnd = map.rangeEnd;
    map.flags = TarnRecordingMap::FlagValid;
    map.array1 = TarnSimWire::runLengthCode(coarse);
    session.send(TarnFrameType::MapReply, TarnSimWire::recordingMap(map));
}

// The caller must hold m_lock; taking it here would deadlock onFrame(), as a QMutex isn't
// recursive.
bool TarnSimExport::isExport(int session) const
{
    return m_exports.contains(session);
}

void TarnSimExport::onFrame(TarnSimSession &session, int type, const QByteArray &body)
{
    const int id = session.id();
    const qint64 cellMs = m_mapCellMs.load();
    if (cellMs > 0 && type == TarnFrameType::MapRequest && session.role() == TarnSimRole::Media) {
        if (session.isLoggedIn())
            answerMapInCells(session, body, cellMs);
        return;
    }
    if (session.port() == 1) {
        QMutexLocker locker(&m_lock);
        const bool playback = type == TarnFrameType::ArchivePictureSize
            || (type == TarnFrameType::ArchiveFrameRequest
                && TarnSimWire::archiveFrameRequest(body).count != 1);
        // Playback is final until the connection closes: a later seek no longer makes it an
        // export.
        if (playback) {
            m_playback.insert(id);
            m_exports.removeAll(id);
            m_open.erase(id);
        } else if (type == TarnFrameType::ArchiveSeek && !m_playback.count(id)) {
            if (!isExport(id))
                m_exports.append(id);
            m_open[id] = &session;
            m_requestIds.append(TarnSimWire::archiveSeek(body).requestId);
        } else if (type == TarnFrameType::ArchiveFrameRequest && isExport(id)) {
            m_requestIds.append(TarnSimWire::archiveFrameRequest(body).requestId);
            // Recorded before it is answered, held or not.
            m_recordedOnMs += m_recordOnStepMs.load();
            // After holdAfter(2) two requests pass, taking the count to 0, and the third is held;
            // a negative count neither holds nor changes.
            if (m_answerLeft == 0) {
                m_held.append({id, body});
                return;
            }
            if (m_answerLeft > 0)
                --m_answerLeft;
        }
    }
    m_archive->onFrame(session, type, body);
}

void TarnSimExport::onClosed(TarnSimSession &session)
{
    {
        // The id stays in m_exports, so closed exports are still reported. Without its pointer,
        // release() skips what was held for the session.
        QMutexLocker locker(&m_lock);
        m_open.erase(session.id());
        m_playback.erase(session.id());
    }
    m_archive->onClosed(session);
}

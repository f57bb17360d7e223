#include "tools/tarnsim/tarnsimexport.h"

#include "plugins/tarn/tarnarchiveprotocol.h"
#include "tools/tarnsim/tarnsimwire.h"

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

bool TarnSimExport::isExport(int session) const
{
    return m_exports.contains(session);
}

void TarnSimExport::onFrame(TarnSimSession &session, int type, const QByteArray &body)
{
    const int id = session.id();
    if (session.port() == 1) {
        QMutexLocker locker(&m_lock);
        const bool playback = type == TarnFrameType::ArchivePictureSize
            || (type == TarnFrameType::ArchiveFrameRequest
                && TarnSimWire::archiveFrameRequest(body).count != 1);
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
        QMutexLocker locker(&m_lock);
        m_open.erase(session.id());
        m_playback.erase(session.id());
    }
    m_archive->onClosed(session);
}

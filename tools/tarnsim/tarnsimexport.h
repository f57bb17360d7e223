#pragma once

// The AVI export's side of the simulated recorder. An export connection logs
// in like an archive playback connection and asks for the recorded range
// (frame 26) as playback does, but asks for its frames one at a time and
// never for a picture size: a connection on the port above the base port
// that seeks (1001) is taken for an export until it sends a picture size
// (1021) or asks for more than one frame at a time (1003), which only
// playback does. Add this extension to the simulator in place of the
// archive: it hands every frame on to the archive, which answers the range
// requests, seeks and frame requests, and can hold an export's frame
// requests (1003) to keep the export waiting in the middle, or record on
// while an export runs.
//
// Threading: configuration and queries are safe from any thread; frames are
// handled on the simulator's thread.

#include "tools/tarnsim/tarnsim.h"
#include "tools/tarnsim/tarnsimarchive.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QMutex>

#include <atomic>
#include <functional>
#include <map>
#include <set>

class TarnSimExport final : public TarnSimExtension
{
public:
    // Both must outlive the simulator's stop.
    TarnSimExport(TarnSim *sim, TarnSimArchive *archive);

    // Answers `count` more frame requests of export connections, then holds
    // the following ones (a negative count holds none, the default).
    void holdAfter(int count);
    // Answers the held requests and stops holding.
    void release();
    int heldCount() const;

    // The recorder records on while an export runs: the archive's loop is
    // recorded up to `clock`'s time (milliseconds since 1970; it becomes the
    // archive's clock), and every frame request of an export moves that
    // time on by `msPerRequest` before the archive answers it, so that the
    // recordings grow as fast as the export reads them (or faster). Set it
    // before the export starts; the archive's loop is what grows.
    void recordOn(qint64 msPerRequest, std::function<qint64()> clock);
    // How far the export's requests have moved the recording time on.
    qint64 recordedOnMs() const { return m_recordedOnMs.load(); }

    // Map requests (frame 16) are answered here, as by a recorder whose map
    // cells are `cellMs` long from 1970 on: the reply names the range asked
    // for widened to whole cells, with one cell per `cellMs`, each marking
    // the channels that the archive's map of that range marks anywhere in
    // it. 0 (the default): the archive answers them.
    void setMapCellMs(qint64 cellMs);

    // Ids of the sessions taken for exports, oldest first.
    QList<int> exportSessions() const;
    // Request ids of the exports' seeks (1001) and frame requests (1003), in order.
    QList<qint32> requestIds() const;

    // TarnSimExtension
    void onFrame(TarnSimSession &session, int type, const QByteArray &body) override;
    void onClosed(TarnSimSession &session) override;

private:
    struct Held
    {
        int session = 0;
        QByteArray body;
    };

    bool isExport(int session) const;
    void answerMapInCells(TarnSimSession &session, const QByteArray &body, qint64 cellMs);

    TarnSim *const m_sim;
    TarnSimArchive *const m_archive;
    mutable QMutex m_lock;
    std::set<int> m_playback; // sessions that showed themselves playback
    QList<int> m_exports;
    std::map<int, TarnSimSession *> m_open; // export sessions, simulator thread only
    QList<qint32> m_requestIds;
    QList<Held> m_held;
    int m_answerLeft = -1;
    std::atomic<qint64> m_recordOnStepMs {0};
    std::atomic<qint64> m_recordedOnMs {0};
    std::atomic<qint64> m_mapCellMs {0};
};

#pragma once

// The AVI export's side of the simulated recorder. An export connection logs
// in like an archive playback connection but never asks for the recorded
// range (frame 26): a connection on the port above the base port that seeks
// (1001) without having sent 26 is taken for an export. Add this extension to
// the simulator in place of the archive: it hands every frame on to the
// archive, which answers the seeks and frame requests, and can hold an
// export's frame requests (1003) to keep the export waiting in the middle.
//
// Threading: configuration and queries are safe from any thread; frames are
// handled on the simulator's thread.

#include "tools/tarnsim/tarnsim.h"
#include "tools/tarnsim/tarnsimarchive.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QMutex>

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

    TarnSim *const m_sim;
    TarnSimArchive *const m_archive;
    mutable QMutex m_lock;
    std::set<int> m_playback; // sessions that asked for the range
    QList<int> m_exports;
    std::map<int, TarnSimSession *> m_open; // export sessions, simulator thread only
    QList<qint32> m_requestIds;
    QList<Held> m_held;
    int m_answerLeft = -1;
};

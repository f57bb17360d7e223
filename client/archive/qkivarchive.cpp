/*
 * Owns the archive thread and the players whose commands run on it. start brings up the thread and
 * then creates one player per reader of the core archive; stop undoes this in reverse order, and a
 * later start builds the players anew.
 */
#include "client/archive/qkivarchive.h"

#include "client/archive/qkivarchiveplayer.h"
#include "client/base/apploginterface.h"
#include "client/base/kivinterface.h"
#include "core/app/ifapp.h"
#include "core/objects/ifarchive.h"

#include <utility>

QKivArchive::QKivArchive(QObject *parent, KivInterface *app)
    : QObject(parent), m_app(app), m_thread(this)
{ }

QKivArchive::~QKivArchive()
{
    // Players first: each one cancels its work on the running thread.
    stop();
}

void QKivArchive::start()
{
    if (!m_thread.isRunning())
        m_thread.QThread::start(QThread::InheritPriority);
    // With players in place, a repeated start only makes sure that the thread runs.
    if (!m_players.isEmpty())
        return;
    IfApp *core = m_app ? m_app->core() : nullptr;
    IfArchive *archive = core ? core->archive() : nullptr;
    // Without a core archive the thread runs with no players, and the next start tries again.
    const int count = archive ? archive->count() : 0;
    for (int i = 0; i < count; ++i)
        m_players.append(new QKivArchivePlayer(m_app, &m_thread, i, this));
}

void QKivArchive::stop()
{
    // The list is emptied before the players are deleted, so that a lookup made meanwhile finds
    // none instead of a dying one.
    const QList<QKivArchivePlayer *> players = std::exchange(m_players, {});
    qDeleteAll(players);
    if (m_thread.isRunning())
        m_thread.stop();
}

int QKivArchive::playerCount()
{
    return int(m_players.size());
}

ArchivePlayerInterface *QKivArchive::player(int i)
{
    return i >= 0 && i < m_players.size() ? m_players.at(i) : nullptr;
}

QObject *QKivArchive::playerObject(int i)
{
    return i >= 0 && i < m_players.size() ? m_players.at(i) : nullptr;
}

void QKivArchive::taskSchedulerStarted()
{
    if (AppLogInterface *log = m_app ? m_app->log() : nullptr)
        log->write(QStringLiteral("Archive thread initialized"));
}

void QKivArchive::taskSchedulerStopping()
{
    if (AppLogInterface *log = m_app ? m_app->log() : nullptr)
        log->write(QStringLiteral("Archive thread exit"));
}

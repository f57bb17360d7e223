#pragma once

#include "client/base/archiveinterface.h"
#include "core/app/iftask.h"
#include "core/app/qcoretaskscheduler.h"

#include <QtCore/QList>
#include <QtCore/QObject>

class KivInterface;
class QKivArchivePlayer;

// The client's archive owner: the archive thread, on which every player
// command and timed frame delivery runs, and one player per reader of the
// core archive.
//
// Life cycle (GUI thread): construct, start (starts the thread and creates
// the players), stop (deletes the players, then ends the thread), destroy.
// The destructor stops what is still running.
class QKivArchive : public QObject, public ArchiveInterface, public IfTaskSchedulerObserver
{
    Q_OBJECT
    Q_INTERFACES(ArchiveInterface)
    Q_CLASSINFO("ClassID", "{99E7AB0A-5FD8-466e-9DF1-AED6DBC4D91B}")
    Q_CLASSINFO("InterfaceID", "{E0E67613-5049-4013-98A4-A6E1D20D0990}")
    Q_CLASSINFO("EventsID", "{AE74D270-5B28-4f83-B380-28559F2B1411}")

public:
    QKivArchive(QObject *parent, KivInterface *app);
    ~QKivArchive() override;

    void start();
    void stop();

    Q_INVOKABLE int playerCount() override;
    ArchivePlayerInterface *player(int i) override;
    Q_INVOKABLE QObject *playerObject(int i) override;

    // The archive thread's scheduler.
    IfTaskScheduler *archiveThread() { return &m_thread; }

    // IfTaskSchedulerObserver, on the archive thread.
    void taskSchedulerStarted() override;
    void taskSchedulerStopping() override;

private:
    KivInterface *m_app;
    QCoreTaskScheduler m_thread;
    QList<QKivArchivePlayer *> m_players; // owned
};

#pragma once

#include "core/app/ifconnectionmanager.h"
#include "core/app/qcorefunction.h"
#include "core/app/qnotify.h"
#include "core/app/qunknownownedobject.h"

#include <QtCore/QMutex>
#include <QtCore/QString>


class IfTaskQueue;
class QCoreConnectionManagerObserver;

// Records whether a connection profile is open and drives its opening and
// closing on the core task-scheduler thread: connect and disconnect run there
// through a QCoreFunction while the caller waits, let the observer load or
// save the profile and fire the notifiers.
//
// Its own count (addRef/release) is diagnostic: the core application owns the
// manager and deletes it directly, so reaching 0 never destroys it.
class QCoreConnectionManager final : public QUnknownOwnedObject<IfConnectionManager>
{
public:
    enum State { Disconnected = 0, Connected = 1 };

    // `queue` is the core task-scheduler thread's queue; `observer` may be null.
    QCoreConnectionManager(IfTaskQueue *queue, QCoreConnectionManagerObserver *observer);
    ~QCoreConnectionManager() override;
    QCoreConnectionManager(const QCoreConnectionManager &) = delete;
    QCoreConnectionManager &operator=(const QCoreConnectionManager &) = delete;

    bool connect(const QString &name, const QString &text2, const QString &text3) override;
    QString connectionText2() override;
    QString connectionText3() override;
    bool disconnect() override;
    bool isConnected() override;
    QString connectionName() override;
    int state() override;
    IfNotify *stateNotifier() override;
    IfNotify *connectedNotifier() override;
    IfNotify *disconnectingNotifier() override;

private:
    // The steps, on the core task-scheduler thread.
    bool connectStep(const QString &name, const QString &text2, const QString &text3);
    bool disconnectStep();

    mutable QMutex m_lock;
    int m_state = Disconnected;
    QString m_name;
    QString m_text2;
    QString m_text3;
    QNotify m_disconnectingNotify;
    QNotify m_connectedNotify;
    QNotify m_stateNotify;
    IfTaskQueue *m_queue;
    QCoreFunction m_function;
    QCoreConnectionManagerObserver *m_observer;
};

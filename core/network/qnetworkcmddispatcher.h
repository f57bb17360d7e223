#pragma once

#include "core/app/qnotify.h"
#include "core/network/ifnetworkcmddispatcher.h"
#include "core/network/qnetworkcmdentry.h"

#include <QtCore/QList>
#include <QtCore/QMutex>
#include <QtCore/QVector>

#include <memory>

class IfApp;
class QNetworkCmdDispatcherPlugin;

// The queues of the network command dispatcher; its plug-in works them on
// the network thread. Made by the core application at "> Network start",
// which registers the plug-in with the network manager; deleted after
// "> Network exit". Items still queued then are cancelled.
//
// Threading: enqueue, hasEntry and takeNext are safe from any thread (one
// recursive lock); the notifier fires under that lock.
class QNetworkCmdDispatcher final : public IfNetworkCmdDispatcher
{
public:
    static constexpr const char *QueuesOption = "networkCmdQueues";

    // Reads "networkCmdQueues" (default 1; values below 1 mean 1), makes the
    // plug-in and adds it to the application's network manager.
    explicit QNetworkCmdDispatcher(IfApp *app);
    ~QNetworkCmdDispatcher() override;

    QNetworkCmdDispatcher(const QNetworkCmdDispatcher &) = delete;
    QNetworkCmdDispatcher &operator=(const QNetworkCmdDispatcher &) = delete;

    // The k-th item enqueued goes to queue k mod the queue count.
    void enqueue(const QString &objectName, IfMsgBase *item, const QString &host, int port,
                 const QString &user, const QString &password, qint64 timeoutMs, int loginMode,
                 int reserved) override;

    int queueCount() const { return int(m_queues.size()); }
    // True when `queue` is a queue index and that queue is not empty.
    bool hasEntry(int queue);
    // Removes and returns the first entry of `queue` (an empty entry when none).
    QNetworkCmdEntry takeNext(int queue);
    // Fires with no object and the queue index after every enqueue.
    IfNotify *notifier() { return &m_notify; }

private:
    QVector<QList<QNetworkCmdEntry>> m_queues;
    IfApp *m_app;
    int m_nextQueue = 0;
    QNotify m_notify;
    QRecursiveMutex m_lock;
    std::unique_ptr<QNetworkCmdDispatcherPlugin> m_plugin;
};

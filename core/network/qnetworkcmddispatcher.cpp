/*
 * Hands queued messages and commands over from the calling threads to the network thread. enqueue
 * spreads the items over a fixed number of queues in turn and notifies the plug-in, which takes
 * them out again through hasEntry and takeNext. One lock guards both the adding and the taking.
 * The destructor ends the plug-in first and then cancels what is still queued.
 */
#include "core/network/qnetworkcmddispatcher.h"

#include "core/app/ifapp.h"
#include "core/app/ifcmdline.h"
#include "core/network/ifnetworkmanager.h"
#include "core/network/qnetworkcmddispatcherplugin.h"

QNetworkCmdDispatcher::QNetworkCmdDispatcher(IfApp *app) : m_app(app)
{
    int queues = 1;
    if (IfCmdLine *options = app ? app->cmdLine() : nullptr)
        queues = options->value(QString::fromLatin1(QueuesOption), 1).toInt();
    // No queue at all would leave every item unserved.
    m_queues.resize(qMax(1, queues));

    // The queues need their final count by now: the plug-in's constructor sizes its slots from
    // queueCount().
    m_plugin = std::make_unique<QNetworkCmdDispatcherPlugin>(app, this);
    if (IfNetworkManager *network = app ? app->networkManager() : nullptr)
        network->addPlugin(m_plugin.get());
}

QNetworkCmdDispatcher::~QNetworkCmdDispatcher()
{
    // Normally the network thread has ended and exited the plug-in already;
    // removing it then only takes it off the manager's list.
    if (IfNetworkManager *network = m_app ? m_app->networkManager() : nullptr)
        network->removePlugin(m_plugin.get());
    m_plugin.reset();

    // Items never attempted: their senders learn that they were cancelled.
    QVector<QList<QNetworkCmdEntry>> left;
    {
        QMutexLocker locker(&m_lock);
        // Swapped out so that cancel runs without the lock; an enqueue that comes later finds no
        // queue and returns.
        left.swap(m_queues);
    }
    for (const QList<QNetworkCmdEntry> &queue : left) {
        for (const QNetworkCmdEntry &entry : queue)
            entry.item->cancel();
    }
}

void QNetworkCmdDispatcher::enqueue(const QString &objectName, IfMsgBase *item, const QString &host,
                                    int port, const QString &user, const QString &password,
                                    qint64 timeoutMs, int loginMode, int reserved)
{
    if (!item)
        return;
    QMutexLocker locker(&m_lock);
    if (m_queues.isEmpty())
        return;
    const int queue = m_nextQueue;
    m_queues[queue].append(QNetworkCmdEntry {objectName, QIfPtr<IfMsgBase>(item), host, port, user,
                                             password, timeoutMs, loginMode, reserved});
    m_notify.notify(nullptr, queue);
    // With 3 queues the items go to 0, 1, 2, then 0 again, whatever the length of each queue.
    m_nextQueue = (m_nextQueue + 1) % int(m_queues.size());
}

bool QNetworkCmdDispatcher::hasEntry(int queue)
{
    QMutexLocker locker(&m_lock);
    return queue >= 0 && queue < m_queues.size() && !m_queues.at(queue).isEmpty();
}

QNetworkCmdEntry QNetworkCmdDispatcher::takeNext(int queue)
{
    QMutexLocker locker(&m_lock);
    if (queue < 0 || queue >= m_queues.size() || m_queues.at(queue).isEmpty())
        return {};
    return m_queues[queue].takeFirst();
}

/*
 * Opens and closes one profile at a time in steps on the queue's thread, while the public calls
 * wait for the result. The state becomes connected before the observer loads and disconnected only
 * after it has saved, so both hooks run with the profile reported as open. One mutex guards the
 * state and the texts. It is released before the observer or a notifier is called, since code
 * reached from there may use the getters, which take the same non-recursive lock.
 */
#include "core/app/qcoreconnectionmanager.h"

#include "core/app/qcoreconnectionmanagerobserver.h"
#include "core/app/qcoresettingsmanager.h"

QCoreConnectionManager::QCoreConnectionManager(IfTaskQueue *queue,
                                               QCoreConnectionManagerObserver *observer)
    : m_queue(queue), m_function(queue), m_observer(observer)
{}

QCoreConnectionManager::~QCoreConnectionManager() = default;

bool QCoreConnectionManager::connect(const QString &name, const QString &text2,
                                     const QString &text3)
{
    return m_function.call(this, &QCoreConnectionManager::connectStep, name, text2, text3);
}

bool QCoreConnectionManager::disconnect()
{
    return m_function.call(this, &QCoreConnectionManager::disconnectStep);
}

bool QCoreConnectionManager::connectStep(const QString &name, const QString &text2,
                                         const QString &text3)
{
    {
        QMutexLocker locker(&m_lock);
        // A second connect, even under another name, fails here and leaves the open profile's
        // texts as they are.
        if (m_state != Disconnected)
            return false;
        // A profile whose settings could not be stored is refused, rather
        // than opened with every write lost.
        if (!QCoreSettingsManager::isStorableProfile(name))
            return false;
        // Readers on other threads see the connected state while load runs.
        m_state = Connected;
        m_name = name;
        m_text2 = text2;
        m_text3 = text3;
    }
    if (m_observer)
        m_observer->load();
    // Fired after load has returned, so listeners come after the observer, and those of the state
    // notifier come last.
    m_connectedNotify.notify(nullptr, 0);
    m_stateNotify.notify(nullptr, 0);
    return true;
}

bool QCoreConnectionManager::disconnectStep()
{
    {
        QMutexLocker locker(&m_lock);
        if (m_state != Connected)
            return false;
    }
    // Listeners and save still see the connected state.
    m_disconnectingNotify.notify(nullptr, 0);
    if (m_observer)
        m_observer->save();
    {
        QMutexLocker locker(&m_lock);
        m_state = Disconnected;
        m_name.clear();
    }
    m_stateNotify.notify(nullptr, 0);
    return true;
}

bool QCoreConnectionManager::isConnected()
{
    QMutexLocker locker(&m_lock);
    // A snapshot: the state can change as soon as the lock is released.
    return m_state == Connected;
}

int QCoreConnectionManager::state()
{
    QMutexLocker locker(&m_lock);
    return m_state;
}

QString QCoreConnectionManager::connectionName()
{
    QMutexLocker locker(&m_lock);
    return m_name;
}

QString QCoreConnectionManager::connectionText2()
{
    QMutexLocker locker(&m_lock);
    return m_text2;
}

QString QCoreConnectionManager::connectionText3()
{
    QMutexLocker locker(&m_lock);
    return m_text3;
}

IfNotify *QCoreConnectionManager::stateNotifier()
{
    // Points into the manager, so it is valid only while the manager lives.
    return &m_stateNotify;
}

IfNotify *QCoreConnectionManager::connectedNotifier()
{
    return &m_connectedNotify;
}

IfNotify *QCoreConnectionManager::disconnectingNotifier()
{
    return &m_disconnectingNotify;
}

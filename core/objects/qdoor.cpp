/*
 * Holds a door's values under the proxy lock and tells listeners about each set, even when the
 * value is unchanged. Most setters go through store; setValue3 has its own path because it must
 * also arm the fall-back in the same locked step. That task later calls setValue3 again, which
 * keeps the cycle going.
 */
#include "core/objects/qdoor.h"

#include "core/app/ifapp.h"

QDoor::QDoor(IfApp *app, const QString &objectName, qint64 fallbackDelayMs)
    : m_name(defaultName("Door %1", objectName))
    , m_fallbackDelayMs(fallbackDelayMs)
    , m_fallback(app ? app->taskScheduler() : static_cast<IfTaskScheduler *>(nullptr))
{}

QString QDoor::name()
{
    QMutexLocker locker(&m_lock);
    return m_name;
}

QString QDoor::description()
{
    QMutexLocker locker(&m_lock);
    return m_description;
}

int QDoor::value1()
{
    QMutexLocker locker(&m_lock);
    return m_value1;
}

int QDoor::value2()
{
    QMutexLocker locker(&m_lock);
    return m_value2;
}

int QDoor::value3()
{
    QMutexLocker locker(&m_lock);
    return m_value3;
}

int QDoor::value4()
{
    QMutexLocker locker(&m_lock);
    return m_value4;
}

bool QDoor::containsValue(int value)
{
    QMutexLocker locker(&m_lock);
    return m_values.contains(value);
}

template <class T>
void QDoor::store(T &field, const T &value, QNotify &notifier)
{
    {
        QMutexLocker locker(&m_lock);
        field = value;
    }
    // Fired after the lock is released, so a listener can call the getters, which take the same
    // lock.
    notifier.notify(nullptr, 0);
}

void QDoor::setName(const QString &name)
{
    store(m_name, name, m_infoNotify);
}

void QDoor::setDescription(const QString &description)
{
    store(m_description, description, m_infoNotify);
}

void QDoor::setValue1(int value)
{
    store(m_value1, value, m_value1Notify);
}

void QDoor::setValue3(int value)
{
    {
        QMutexLocker locker(&m_lock);
        // setMethod cancels the pending fall-back before arming the new one.
        m_value3 = value;
        m_fallback.setMethod(this, &QDoor::fallBack);
        // Each set restarts the delay: with 5000 ms, sets at 0 s and 3 s lead to one fall-back at
        // about 8 s.
        m_fallback.start(m_fallbackDelayMs);
    }
    m_value3Notify.notify(nullptr, 0);
}

void QDoor::setValue2(int value)
{
    store(m_value2, value, m_value2Notify);
}

void QDoor::setValue4(int value)
{
    store(m_value4, value, m_value4Notify);
}

void QDoor::setValueList(const QList<int> &values)
{
    store(m_values, values, m_infoNotify);
}

void QDoor::fallBack()
{
    setValue3(DefaultValue3);
}

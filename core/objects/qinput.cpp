/*
 * Tracks an input's state and whether its latest alarm was acknowledged. setState opens an alarm
 * on activation and commitAlarm closes it; both decide under the lock and notify after it, so
 * listeners can read the input.
 */
#include "core/objects/qinput.h"

QInput::QInput(IfApp *, const QString &objectName)
    : m_name(defaultName("Input %1", objectName))
{}

QString QInput::name()
{
    QMutexLocker locker(&m_lock);
    return m_name;
}

bool QInput::isActive()
{
    QMutexLocker locker(&m_lock);
    return m_active;
}

bool QInput::isAlarmCommitted()
{
    QMutexLocker locker(&m_lock);
    return m_alarmCommitted;
}

void QInput::commitAlarm()
{
    bool committed = false;
    {
        QMutexLocker locker(&m_lock);
        // A repeated commit stays silent.
        if (!m_alarmCommitted) {
            m_alarmCommitted = true;
            committed = true;
        }
    }
    if (committed)
        m_alarmNotify.notify(nullptr, 0);
}

void QInput::setName(const QString &name)
{
    {
        QMutexLocker locker(&m_lock);
        m_name = name;
    }
    m_nameNotify.notify(nullptr, 0);
}

void QInput::setState(bool active)
{
    bool changed = false;
    {
        QMutexLocker locker(&m_lock);
        if (m_active != active) {
            m_active = active;
            // Deactivation leaves the flag alone, so a short alarm stays uncommitted until
            // commitAlarm.
            if (active)
                m_alarmCommitted = false;
            changed = true;
        }
    }
    if (!changed)
        return;
    // State listeners hear of an activation before alarm listeners.
    m_stateNotify.notify(nullptr, 0);
    if (active)
        m_alarmNotify.notify(nullptr, 0);
}

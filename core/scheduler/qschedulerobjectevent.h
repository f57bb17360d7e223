#pragma once

#include "core/app/ifsettings.h"
#include "core/app/qcorecallback.h"
#include "core/app/qcoretask.h"
#include "core/scheduler/ifscheduler.h"
#include "core/scheduler/qscheduleritemutils.h"

#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QVariant>

#include <atomic>

// Common part of the events that watch one device object (interface I) and
// hold once the watched state has lasted the activation time.
//
// Configuration: the settings keys "activationTime" (seconds) and the
// object id key of the class; the object is looked up by id in the object
// manager. The object's notifications arrive as queued callbacks on the
// item's task scheduler, where the activation timer runs too.
//
// No lock: timers and notifications run one at a time on the scheduler's
// thread; configure and destruction belong to that thread or to a time when
// nothing of the event can run there.
template<class I> class QSchedulerObjectEvent : public QUnknownInterface<IfSchedulerEvent>
{
public:
    void deleteThis() override { delete this; }
    QString name() override { return m_name; }
    bool isActive() override { return m_active; }

protected:
    QSchedulerObjectEvent(IfApp *app, IfSchedulerItemObserver *observer, IfSettings *settings,
                          IfTaskScheduler *scheduler, const QString &name, const QString &idKey)
        : m_app(app), m_observer(observer), m_callbacks(scheduler), m_settings(settings),
          m_name(name), m_idKey(idKey), m_timer(scheduler)
    {
        if (m_settings) {
            m_activationMs = QSchedulerItemUtils::secondsToMs(
                m_settings->value(QStringLiteral("activationTime"), 0).toInt());
            m_objectId = m_settings->value(m_idKey).toString();
        }
    }

    ~QSchedulerObjectEvent() override
    {
        m_timer.cancel();
        m_callbacks.clear();
    }

    // Looks the configured object up and attaches to it; called by the
    // derived constructor once its own fields are read.
    void attachConfigured()
    {
        m_object = QSchedulerItemUtils::findObject<I>(m_app, m_objectId);
        if (m_object)
            attach();
    }

    // Connects the object's notifier (after clearing the registry) and
    // applies the class's start rule.
    virtual void attach() = 0;

    // The activation timer fired.
    virtual void fire()
    {
        m_active = true;
        notifyObserver();
    }

    // (Re)starts the activation timer; a pending run is replaced.
    void startTimer()
    {
        m_timer.setMethod(this, &QSchedulerObjectEvent::fire);
        m_timer.start(m_activationMs);
    }

    void notifyObserver()
    {
        if (m_observer)
            m_observer->itemChanged(this);
    }

    // The watched state of output and input events changed.
    void onActivity(bool objectActive)
    {
        if (objectActive) {
            startTimer();
        } else if (m_active) {
            m_active = false;
            notifyObserver();
        } else {
            m_timer.cancel();
        }
    }

    // No-signal and no-device events: the watched state is the presence of
    // a signal or a connection; its absence is what counts.
    void onPresence(bool present)
    {
        if (present) {
            if (m_active) {
                m_active = false;
                notifyObserver();
            } else {
                m_timer.cancel();
            }
        } else if (!m_active) {
            startTimer();
        }
    }

    // The start of a Set: the object is let go (its notifications with it)
    // and the timer cancelled. Classes that drop the active value extend it.
    virtual void resetForSet()
    {
        m_object.clear();
        m_callbacks.clear();
        m_timer.cancel();
    }

    // A Set of object id and activation time; `storeExtra` stores the class's
    // further values once the object is found. False, with the stored values
    // untouched and the event unconfigured, when the id names no object.
    template<class Extra> bool applySet(const QString &id, qint32 seconds, Extra &&storeExtra)
    {
        resetForSet();
        QIfPtr<I> found = QSchedulerItemUtils::findObject<I>(m_app, id);
        if (!found)
            return false;
        m_object = found;
        m_activationMs = QSchedulerItemUtils::secondsToMs(seconds);
        m_objectId = id;
        storeExtra();
        attach();
        return true;
    }
    bool applySet(const QString &id, qint32 seconds)
    {
        return applySet(id, seconds, [] {});
    }

    // Writes the activation time (seconds), the object id and `extra`, then
    // syncs.
    void writeSettings(qint32 seconds, const QList<QPair<QString, QVariant>> &extra = {})
    {
        if (!m_settings)
            return;
        m_settings->setValue(QStringLiteral("activationTime"), seconds);
        m_settings->setValue(m_idKey, m_objectId);
        for (const auto &entry : extra)
            m_settings->setValue(entry.first, entry.second);
        m_settings->sync();
    }

    qint32 activationSeconds() const { return QSchedulerItemUtils::msToSeconds(m_activationMs); }

    // Written on the scheduler thread, read by the engine on its own.
    std::atomic<bool> m_active {false};
    IfApp *const m_app;
    IfSchedulerItemObserver *const m_observer;
    QIfPtr<I> m_object;
    QCoreCallback m_callbacks;
    const QIfPtr<IfSettings> m_settings;
    qint64 m_activationMs = 0;
    const QString m_name;
    const QString m_idKey;
    QString m_objectId;
    QCoreTask m_timer;
};

#pragma once

#include "core/app/ifsettings.h"
#include "core/app/qcorecallback.h"
#include "core/app/qifptr.h"
#include "core/app/qnotify.h"
#include "core/scheduler/ifscheduler.h"

#include <QtCore/QMutex>
#include <QtCore/QString>

class KivInterface;
class IfTaskScheduler;

// Common part of the scheduler actions that act inside the client. The
// engine calls start, trigger and configure on its own thread; start fires
// the action's notifier, whose queued callback runs perform() on the client's
// GUI thread, once per start. Values are read from the item's settings at
// construction and replaced (and stored) by the type's Set command; a lock
// of the action's own keeps the engine's writes apart from the GUI thread's
// reads.
class QSchedulerClientAction : public QUnknownInterface<IfSchedulerAction>
{
public:
    // Detaches the GUI-thread callback first (waiting for a run in
    // progress), so that perform() never meets a half-destroyed action.
    void deleteThis() override;

    QString name() override { return m_name; }
    void start() override { m_notify.notify(); }
    void stop() override { }
    void trigger(int) override { start(); }

protected:
    QSchedulerClientAction(KivInterface *application, IfSchedulerItemObserver *observer,
                           IfSettings *settings, const QString &name);
    ~QSchedulerClientAction() override;

    // The action's work, on the GUI thread.
    virtual void perform() = 0;

    // A value from the item's settings (empty by default).
    QString settingsValue(const QString &key) const;
    // Writes the pairs to the item's settings in order, then syncs.
    void storeSettings(std::initializer_list<std::pair<QString, QString>> values);

    KivInterface *const m_application;
    mutable QMutex m_lock; // guards the derived classes' values

private:
    void run() { perform(); }

    IfSchedulerItemObserver *const m_observer; // kept, never called
    const QIfPtr<IfSettings> m_settings;
    QNotify m_notify;
    QCoreCallback m_callbacks;
    const QString m_name;
};

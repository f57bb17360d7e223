/*
 * Binds the action's notifier to a callback on the GUI thread's queue and wraps access to the
 * item's settings, tolerating null settings.
 */
#include "client/scheduler/qschedulerclientaction.h"

#include "client/base/kivinterface.h"

#include <QtCore/QVariant>

namespace {
IfTaskQueue *guiQueue(KivInterface *application)
{
    return application ? application->guiThread() : nullptr;
}
} // namespace

QSchedulerClientAction::QSchedulerClientAction(KivInterface *application,
                                               IfSchedulerItemObserver *observer,
                                               IfSettings *settings, const QString &name)
    : m_application(application), m_observer(observer), m_settings(settings),
      m_callbacks(guiQueue(application)), m_name(name)
{
    m_callbacks.connect(&m_notify, this, &QSchedulerClientAction::run);
}

QSchedulerClientAction::~QSchedulerClientAction()
{
    m_callbacks.clear();
}

void QSchedulerClientAction::deleteThis()
{
    // By the time the base destructor runs, the derived part with its perform() is gone, so
    // clearing there alone would come too late.
    m_callbacks.clear();
    delete this;
}

QString QSchedulerClientAction::settingsValue(const QString &key) const
{
    return m_settings ? m_settings->value(key, QString()).toString() : QString();
}

void QSchedulerClientAction::storeSettings(
    std::initializer_list<std::pair<QString, QString>> values)
{
    if (!m_settings)
        return;
    // sync() follows the loop, so several values cost one sync.
    for (const auto &[key, value] : values)
        m_settings->setValue(key, value);
    m_settings->sync();
}

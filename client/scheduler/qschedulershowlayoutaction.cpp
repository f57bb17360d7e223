/*
 * Switches a client window to a chosen layout when the action is performed. The window name and
 * layout id start from the settings and are replaced together by a Set command in configure().
 * Every reader takes both under one hold of m_lock, so it cannot see a new window with an old
 * layout. description() and perform() then work from local copies, without the lock.
 */
#include "client/scheduler/qschedulershowlayoutaction.h"

#include "client/base/gridlayoutmanagerinterface.h"
#include "client/base/kivinterface.h"
#include "client/base/windowmanagerinterface.h"
#include "client/base/windowstateinterface.h"
#include "client/scheduler/qscheduleractioncommands.h"
#include "core/scheduler/qscheduleritemutils.h"

// The keys must match those configure() stores, or saved values are not found when the action is
// next built.
QSchedulerShowLayoutAction::QSchedulerShowLayoutAction(KivInterface *application,
                                                       IfSchedulerItemObserver *observer,
                                                       IfSettings *settings, IfTaskScheduler *,
                                                       const QString &name)
    : QSchedulerClientAction(application, observer, settings, name),
      m_monitor(settingsValue(QStringLiteral("monitor"))),
      m_layout(settingsValue(QStringLiteral("layout")))
{ }

QString QSchedulerShowLayoutAction::description()
{
    QString monitor;
    QString layout;
    {
        QMutexLocker locker(&m_lock);
        monitor = m_monitor;
        layout = m_layout;
    }
    if (layout.isEmpty())
        return QSchedulerItemUtils::notConfiguredText();
    // Without an application or a layout manager the layout's name is left blank.
    GridLayoutManagerInterface *layouts = m_application ? m_application->layouts() : nullptr;
    // The two-argument arg() replaces both markers in one pass, so a "%2" inside a layout's name
    // is left alone. A layout called "Quad" on window "Left" gives "Show layout: Quad on Left".
    return QObject::tr("Show layout: %1 on %2")
        .arg(layouts ? layouts->text(layout) : QString(), monitor);
}

void QSchedulerShowLayoutAction::configure(IfCmd *command)
{
    QSchedulerItemUtils::configure<IfSetLayoutAction, IfGetLayoutAction>(
        command,
        [this](const QSetLayoutActionRequest &request) {
            {
                QMutexLocker locker(&m_lock);
                m_monitor = request.monitor;
                m_layout = request.layout;
            }
            storeSettings({{QStringLiteral("monitor"), request.monitor},
                           {QStringLiteral("layout"), request.layout}});
            return true;
        },
        [this](QGetLayoutActionResponse &response) {
            QMutexLocker locker(&m_lock);
            response.monitor = m_monitor;
            response.layout = m_layout;
        });
}

void QSchedulerShowLayoutAction::perform()
{
    QString monitor;
    QString layout;
    {
        QMutexLocker locker(&m_lock);
        monitor = m_monitor;
        layout = m_layout;
    }
    WindowManagerInterface *windows = m_application ? m_application->windows() : nullptr;
    if (layout.isEmpty() || !windows)
        return;
    // A null state leaves nothing to switch, so the action ends quietly.
    if (WindowStateInterface *state = windows->windowState(monitor))
        state->setView(layout);
}

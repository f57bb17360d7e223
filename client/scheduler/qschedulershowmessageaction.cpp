/*
 * Shows a configured message through the client's message center when the action is performed. The
 * text and its action are read from the settings, replaced as a pair by a Set command in
 * configure(), and read under m_lock. perform() passes both on, while description() tells just
 * whether a text is set.
 */
#include "client/scheduler/qschedulershowmessageaction.h"

#include "client/base/kivinterface.h"
#include "client/base/messagecenterinterface.h"
#include "client/scheduler/qscheduleractioncommands.h"
#include "core/scheduler/qscheduleritemutils.h"

QSchedulerShowMessageAction::QSchedulerShowMessageAction(KivInterface *application,
                                                         IfSchedulerItemObserver *observer,
                                                         IfSettings *settings, IfTaskScheduler *,
                                                         const QString &name)
    : QSchedulerClientAction(application, observer, settings, name),
      m_message(settingsValue(QStringLiteral("message"))),
      m_action(settingsValue(QStringLiteral("action")))
{ }

QString QSchedulerShowMessageAction::description()
{
    QMutexLocker locker(&m_lock);
    return m_message.isEmpty() ? QSchedulerItemUtils::notConfiguredText()
                               : QObject::tr("Show message");
}

void QSchedulerShowMessageAction::configure(IfCmd *command)
{
    QSchedulerItemUtils::configure<IfSetMessageAction, IfGetMessageAction>(
        command,
        [this](const QSetMessageActionRequest &request) {
            {
                QMutexLocker locker(&m_lock);
                m_message = request.message;
                m_action = request.action;
            }
            // Written from the request and not from the members, so the lock need not be held
            // while the settings are stored.
            storeSettings({{QStringLiteral("message"), request.message},
                           {QStringLiteral("action"), request.action}});
            return true;
        },
        [this](QGetMessageActionResponse &response) {
            // One hold covers both fields, so the reply cannot mix two Set requests.
            QMutexLocker locker(&m_lock);
            response.message = m_message;
            response.action = m_action;
        });
}

void QSchedulerShowMessageAction::perform()
{
    QString message;
    QString action;
    {
        // Copies are taken so that show() runs without m_lock; a configure() on another thread
        // need not wait for it.
        QMutexLocker locker(&m_lock);
        message = m_message;
        action = m_action;
    }
    MessageCenterInterface *messages = m_application ? m_application->message() : nullptr;
    // Without a text nothing is shown, even if an action is set.
    if (!message.isEmpty() && messages)
        messages->show(message, action, false);
}

/*
 * Ties the state watching done in the base classes to one input object, its Set and Get commands
 * and its stored settings.
 */
#include "core/scheduler/qschedulerinputevent.h"

#include "core/scheduler/qschedulercommands.h"

QSchedulerInputEvent::QSchedulerInputEvent(IfApp *app, IfSchedulerItemObserver *observer,
                                           IfSettings *settings, IfTaskScheduler *scheduler,
                                           const QString &name)
    : QSchedulerStateEvent(app, observer, settings, scheduler, name, QStringLiteral("inputId"))
{
    // Called here and not in the QSchedulerObjectEvent constructor, because attach is virtual and
    // would not yet reach a derived class there.
    attachConfigured();
}

void QSchedulerInputEvent::configure(IfCmd *command)
{
    QSchedulerItemUtils::configure<IfSetSchedulerInputEvent, IfGetSchedulerInputEvent>(
        command,
        [this](const QSetSchedulerInputEventRequest &request) {
            // A refused Set completes the command with false and leaves the stored settings as
            // they were.
            if (!applySet(request.inputId, request.activationTime))
                return false;
            writeSettings(request.activationTime);
            return true;
        },
        [this](QGetSchedulerInputEventResponse &response) {
            response.objects = QSchedulerItemUtils::objectsXml(m_app, QStringLiteral("input"));
            response.inputId = m_objectId;
            response.activationTime = activationSeconds();
        });
}

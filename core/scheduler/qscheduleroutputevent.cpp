/*
 * Ties the shared state event to one output, whose id is stored under "outputId", and translates
 * between the fields of its Set and Get commands and the calls of the base class.
 */
#include "core/scheduler/qscheduleroutputevent.h"

#include "core/scheduler/qschedulercommands.h"

QSchedulerOutputEvent::QSchedulerOutputEvent(IfApp *app, IfSchedulerItemObserver *observer,
                                             IfSettings *settings, IfTaskScheduler *scheduler,
                                             const QString &name)
    : QSchedulerStateEvent(app, observer, settings, scheduler, name, QStringLiteral("outputId"))
{
    // Runs after the base classes are built, so a virtual call made from it reaches the overrides
    // of this class.
    attachConfigured();
}

void QSchedulerOutputEvent::configure(IfCmd *command)
{
    QSchedulerItemUtils::configure<IfSetSchedulerOutputEvent, IfGetSchedulerOutputEvent>(
        command,
        [this](const QSetSchedulerOutputEventRequest &request) {
            // A refused Set returns before writeSettings is reached.
            if (!applySet(request.outputId, request.activationTime))
                return false;
            writeSettings(request.activationTime);
            return true;
        },
        [this](QGetSchedulerOutputEventResponse &response) {
            response.objects = QSchedulerItemUtils::objectsXml(m_app, QStringLiteral("output"));
            response.outputId = m_objectId;
            response.activationTime = activationSeconds();
        });
}

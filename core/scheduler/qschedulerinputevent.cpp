#include "core/scheduler/qschedulerinputevent.h"

#include "core/scheduler/qschedulercommands.h"

#include <QtCore/QObject>

QSchedulerInputEvent::QSchedulerInputEvent(IfApp *app, IfSchedulerItemObserver *observer,
                                           IfSettings *settings, IfTaskScheduler *scheduler,
                                           const QString &name)
    : QSchedulerObjectEvent(app, observer, settings, scheduler, name, QStringLiteral("inputId"))
{
    attachConfigured();
}

QString QSchedulerInputEvent::description()
{
    if (!m_object)
        return QSchedulerItemUtils::notConfiguredText();
    return QObject::tr("%1 is activated for at least %2 sec.")
        .arg(m_object->name(), QString::number(m_activationMs / 1000));
}

void QSchedulerInputEvent::attach()
{
    m_callbacks.clear();
    m_callbacks.connect(m_object->stateNotify(), this, &QSchedulerInputEvent::onStateChanged);
}

void QSchedulerInputEvent::resetForSet()
{
    QSchedulerObjectEvent::resetForSet();
    m_active = false;
}

void QSchedulerInputEvent::onStateChanged()
{
    if (m_object)
        onActivity(m_object->isActive());
}

void QSchedulerInputEvent::configure(IfCmd *command)
{
    QSchedulerItemUtils::configure<IfSetSchedulerInputEvent, IfGetSchedulerInputEvent>(
        command,
        [this](const QSetSchedulerInputEventRequest &request) {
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

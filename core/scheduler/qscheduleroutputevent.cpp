#include "core/scheduler/qscheduleroutputevent.h"

#include "core/scheduler/qschedulercommands.h"

#include <QtCore/QObject>

QSchedulerOutputEvent::QSchedulerOutputEvent(IfApp *app, IfSchedulerItemObserver *observer,
                                             IfSettings *settings, IfTaskScheduler *scheduler,
                                             const QString &name)
    : QSchedulerObjectEvent(app, observer, settings, scheduler, name, QStringLiteral("outputId"))
{
    attachConfigured();
}

QString QSchedulerOutputEvent::description()
{
    if (!m_object)
        return QSchedulerItemUtils::notConfiguredText();
    return QObject::tr("%1 is activated for at least %2 sec.")
        .arg(m_object->name(), QString::number(m_activationMs / 1000));
}

void QSchedulerOutputEvent::attach()
{
    m_callbacks.clear();
    m_callbacks.connect(m_object->stateNotify(), this, &QSchedulerOutputEvent::onStateChanged);
}

void QSchedulerOutputEvent::resetForSet()
{
    QSchedulerObjectEvent::resetForSet();
    m_active = false;
}

void QSchedulerOutputEvent::onStateChanged()
{
    if (m_object)
        onActivity(m_object->isActive());
}

void QSchedulerOutputEvent::configure(IfCmd *command)
{
    QSchedulerItemUtils::configure<IfSetSchedulerOutputEvent, IfGetSchedulerOutputEvent>(
        command,
        [this](const QSetSchedulerOutputEventRequest &request) {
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

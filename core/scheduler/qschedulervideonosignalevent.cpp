/*
 * Watches one video channel for a lost signal. Attaching subscribes to the channel's stateBitB and
 * starts the timer at once if the bit is already false; later changes hand the bit's current value
 * to onPresence(). Set requests must pass applySet() before anything is stored.
 */
#include "core/scheduler/qschedulervideonosignalevent.h"

#include "core/scheduler/qschedulercommands.h"

#include <QtCore/QObject>

QSchedulerVideoNoSignalEvent::QSchedulerVideoNoSignalEvent(IfApp *app,
                                                           IfSchedulerItemObserver *observer,
                                                           IfSettings *settings,
                                                           IfTaskScheduler *scheduler,
                                                           const QString &name)
    : QSchedulerObjectEvent(app, observer, settings, scheduler, name, QStringLiteral("videoId"))
{
    // Called from this body because a virtual call made in the base constructor would not reach
    // this class's attach().
    attachConfigured();
}

QString QSchedulerVideoNoSignalEvent::description()
{
    if (!m_object)
        return QSchedulerItemUtils::notConfiguredText();
    // Integer division drops part seconds: 1500 ms reads as 1 sec.
    return QObject::tr("No signal for at least %1 sec on %2.")
        .arg(QString::number(m_activationMs / 1000), m_object->name());
}

void QSchedulerVideoNoSignalEvent::attach()
{
    // Goes before the connect, so that a repeated attach does not leave the earlier subscription
    // beside the new one.
    m_callbacks.clear();
    m_callbacks.connect(m_object->stateBitBNotify(), this,
                        &QSchedulerVideoNoSignalEvent::onSignalChanged);
    // A channel without signal counts from the attach, notified or not.
    m_active = false;
    if (!m_object->stateBitB())
        startTimer();
}

void QSchedulerVideoNoSignalEvent::onSignalChanged()
{
    if (m_object)
        onPresence(m_object->stateBitB());
}

void QSchedulerVideoNoSignalEvent::configure(IfCmd *command)
{
    QSchedulerItemUtils::configure<IfSetVideoNoSignalEvent, IfGetVideoNoSignalEvent>(
        command,
        [this](const QSetVideoNoSignalEventRequest &request) {
            // A refused request returns here, before writeSettings().
            if (!applySet(request.videoId, request.activationTime))
                return false;
            writeSettings(request.activationTime);
            return true;
        },
        [this](QGetVideoNoSignalEventResponse &response) {
            response.objects = QSchedulerItemUtils::objectsXml(m_app, QStringLiteral("video"));
            response.videoId = m_objectId;
            response.activationTime = activationSeconds();
        });
}

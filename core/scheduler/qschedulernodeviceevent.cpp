/*
 * Times how long a device stays unconnected: connection callbacks start or cancel the base class's
 * timer, and its expiry makes the event active.
 */
#include "core/scheduler/qschedulernodeviceevent.h"

#include "core/objects/ifdevicemanager.h"
#include "core/scheduler/qschedulercommands.h"

#include <QtCore/QObject>

QSchedulerNoDeviceEvent::QSchedulerNoDeviceEvent(IfApp *app, IfSchedulerItemObserver *observer,
                                                 IfSettings *settings, IfTaskScheduler *scheduler,
                                                 const QString &name)
    : QSchedulerObjectEvent(app, observer, settings, scheduler, name, QStringLiteral("deviceId"))
{
    attachConfigured();
}

QString QSchedulerNoDeviceEvent::description()
{
    if (!m_object)
        return QSchedulerItemUtils::notConfiguredText();
    QString title;
    if (IfDeviceManager *devices = m_app ? m_app->deviceManager() : nullptr) {
        QIfPtr<IfDeviceInfo> info;
        if (devices->deviceInfo(m_objectId, info.put()) && info)
            title = info->title();
    }
    // Both values go into one arg call, so a "%2" inside a device title is not replaced. An
    // activation time of 90000 ms is shown as 90.
    return QObject::tr("%1 has not been connected for %2 sec.")
        .arg(title, QString::number(m_activationMs / 1000));
}

void QSchedulerNoDeviceEvent::attach()
{
    m_callbacks.clear();
    // Connected before isConnected is read, so a change between the two still arrives as a
    // callback.
    m_callbacks.connect(m_object->connectionNotify(), this,
                        &QSchedulerNoDeviceEvent::onConnectionChanged);
    m_active = false;
    // A device already away at this point is counted from now, not from when it was lost.
    if (!m_object->isConnected())
        startTimer();
}

void QSchedulerNoDeviceEvent::onConnectionChanged()
{
    // With 90 s configured, a device back after 40 s cancels the timer, and its next loss counts
    // the full 90 s again.
    if (m_object)
        onPresence(m_object->isConnected());
}

void QSchedulerNoDeviceEvent::configure(IfCmd *command)
{
    QSchedulerItemUtils::configure<IfSetNoDeviceEvent, IfGetNoDeviceEvent>(
        command,
        [this](const QSetNoDeviceEventRequest &request) {
            if (!applySet(request.deviceId, request.activationTime))
                return false;
            // The id is not passed, because writeSettings takes it from m_objectId, which applySet
            // has just stored.
            writeSettings(request.activationTime);
            return true;
        },
        [this](QGetNoDeviceEventResponse &response) {
            response.objects = QSchedulerItemUtils::devicesXml(m_app, QStringLiteral("tarn"));
            response.deviceId = m_objectId;
            response.activationTime = activationSeconds();
        });
}

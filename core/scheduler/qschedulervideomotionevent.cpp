/*
 * Decides when motion on a camera, or the lack of it, has lasted for the activation time. Each
 * camera type notification is tested against the window mask: a condition that begins to hold arms
 * the timer, and one that ends cancels the wait or drops the active state. m_pending marks a
 * running wait and m_active a condition in force.
 */
#include "core/scheduler/qschedulervideomotionevent.h"

#include "core/scheduler/qschedulercommands.h"

#include <QtCore/QObject>

// The item name fixes the mode for life: a name containing "VideoNoMotion", in exactly that case,
// waits for stillness, and other names wait for motion.
QSchedulerVideoMotionEvent::QSchedulerVideoMotionEvent(IfApp *app,
                                                       IfSchedulerItemObserver *observer,
                                                       IfSettings *settings,
                                                       IfTaskScheduler *scheduler,
                                                       const QString &name)
    : QSchedulerObjectEvent(app, observer, settings, scheduler, name, QStringLiteral("videoId")),
      m_motionMode(!name.contains(QLatin1String("VideoNoMotion"), Qt::CaseSensitive))
{
    // The mask must be loaded before attaching, because attach tests it in no-motion mode.
    if (m_settings)
        m_windowMask = m_settings->value(QStringLiteral("windowMask"), 0u).toUInt();
    attachConfigured();
}

QString QSchedulerVideoMotionEvent::description()
{
    if (!m_object)
        return QSchedulerItemUtils::notConfiguredText();
    const QString text = m_motionMode
        ? QObject::tr("Motion lasting more than %1 sec detected on %2.")
        : QObject::tr("No motion for at least %1 sec detected on %2.");
    return text.arg(QString::number(m_activationMs / 1000), m_object->name());
}

bool QSchedulerVideoMotionEvent::testHolds()
{
    // The camera type is used as a set of bits. With mask 6, a value of 4 leaves 4 and counts as
    // motion, while a value of 1 leaves 0 and counts as none. A zero mask never sees motion.
    const quint32 motion = quint32(m_object->cameraType()) & m_windowMask;
    return m_motionMode ? motion != 0 : motion == 0;
}

void QSchedulerVideoMotionEvent::attach()
{
    m_callbacks.clear();
    m_callbacks.connect(m_object->cameraTypeNotify(), this,
                        &QSchedulerVideoMotionEvent::onCameraTypeChanged);
    // Motion needs a notification to begin; the absence of motion may
    // already hold.
    if (!m_motionMode && testHolds()) {
        startTimer();
        m_pending = true;
    }
}

void QSchedulerVideoMotionEvent::fire()
{
    m_pending = false;
    QSchedulerObjectEvent::fire();
}

void QSchedulerVideoMotionEvent::resetForSet()
{
    QSchedulerObjectEvent::resetForSet();
    m_active = false;
    m_pending = false;
}

void QSchedulerVideoMotionEvent::onCameraTypeChanged()
{
    if (!m_object)
        return;
    if (testHolds()) {
        // A further notification must not restart a running wait, or a camera that reports every
        // second would never complete a 5 s one.
        if (m_pending || m_active)
            return;
        startTimer();
        m_pending = true;
    } else if (m_active) {
        m_active = false;
        m_pending = false;
        notifyObserver();
    } else {
        // The condition ended before its wait was over, so the event never became active and the
        // observer is not told.
        m_timer.cancel();
        m_pending = false;
    }
}

void QSchedulerVideoMotionEvent::configure(IfCmd *command)
{
    QSchedulerItemUtils::configure<IfSetVideoMotionEvent, IfGetVideoMotionEvent>(
        command,
        [this](const QSetVideoMotionEventRequest &request) {
            // The new mask goes in as a callable, so applySet controls when m_windowMask changes
            // within the Set.
            if (!applySet(request.videoId, request.activationTime,
                          [&] { m_windowMask = request.windowMask; }))
                return false;
            writeSettings(request.activationTime,
                          {{QStringLiteral("windowMask"), QVariant(request.windowMask)}});
            return true;
        },
        [this](QGetVideoMotionEventResponse &response) {
            response.objects = QSchedulerItemUtils::objectsXml(m_app, QStringLiteral("video"));
            response.videoId = m_objectId;
            response.activationTime = activationSeconds();
            response.windowMask = m_windowMask;
        });
}

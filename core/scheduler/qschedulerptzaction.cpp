/*
 * Loads, replaces and stores the camera and the wait time that the derived PTZ actions work with.
 * The wait is held in milliseconds in memory and in seconds in the settings, and the derived
 * classes arm the shared timer with it.
 */
#include "core/scheduler/qschedulerptzaction.h"

namespace {
const QString VideoKey = QStringLiteral("videoId");
const QString WaitKey = QStringLiteral("waitTime");
} // namespace

QSchedulerPtzAction::QSchedulerPtzAction(IfApp *app, IfSchedulerItemObserver *observer,
                                         IfSettings *settings, IfTaskScheduler *scheduler,
                                         const QString &name)
    : m_app(app), m_observer(observer), m_settings(settings), m_name(name), m_timer(scheduler)
{
    if (m_settings) {
        m_videoId = m_settings->value(VideoKey).toString();
        m_waitMs = QSchedulerItemUtils::secondsToMs(m_settings->value(WaitKey, 0).toInt());
    }
    m_channel = QSchedulerItemUtils::findObject<IfVideoChannel>(m_app, m_videoId);
}

QSchedulerPtzAction::~QSchedulerPtzAction()
{
    m_timer.cancel();
}

bool QSchedulerPtzAction::setCamera(const QString &videoId, qint32 waitTime)
{
    m_channel.clear();
    m_channel = QSchedulerItemUtils::findObject<IfVideoChannel>(m_app, videoId);
    if (!m_channel)
        return false;
    m_videoId = videoId;
    m_waitMs = QSchedulerItemUtils::secondsToMs(waitTime);
    if (m_settings) {
        // No sync here: the derived configure adds its own presets and then syncs once for the
        // whole Set.
        m_settings->setValue(VideoKey, m_videoId);
        m_settings->setValue(WaitKey, waitTime);
    }
    return true;
}

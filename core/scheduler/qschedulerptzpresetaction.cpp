#include "core/scheduler/qschedulerptzpresetaction.h"

#include "core/scheduler/qschedulercommands.h"
#include "core/scheduler/qscheduleritemutils.h"

#include <QtCore/QObject>

namespace {
const QString VideoKey = QStringLiteral("videoId");
const QString PresetKey = QStringLiteral("preset");
const QString WaitKey = QStringLiteral("waitTime");
} // namespace

QSchedulerPtzPresetAction::QSchedulerPtzPresetAction(IfApp *app, IfSchedulerItemObserver *observer,
                                                     IfSettings *settings,
                                                     IfTaskScheduler *scheduler,
                                                     const QString &name)
    : m_app(app), m_observer(observer), m_settings(settings), m_name(name), m_timer(scheduler)
{
    if (m_settings) {
        m_videoId = m_settings->value(VideoKey).toString();
        m_preset = m_settings->value(PresetKey, 0).toInt();
        m_waitMs = QSchedulerItemUtils::secondsToMs(m_settings->value(WaitKey, 0).toInt());
    }
    m_channel = QSchedulerItemUtils::findObject<IfVideoChannel>(m_app, m_videoId);
}

QSchedulerPtzPresetAction::~QSchedulerPtzPresetAction()
{
    m_timer.cancel();
}

QString QSchedulerPtzPresetAction::description()
{
    if (!m_channel)
        return QSchedulerItemUtils::notConfiguredText();
    return QObject::tr("Recall preset %1 on %2 after %3 sec.")
        .arg(QString::number(m_preset), m_channel->name(), QString::number(m_waitMs / 1000));
}

void QSchedulerPtzPresetAction::start()
{
    if (!m_channel)
        return;
    m_timer.cancel();
    m_timer.setMethod(this, &QSchedulerPtzPresetAction::recall);
    m_timer.start(m_waitMs);
}

void QSchedulerPtzPresetAction::stop()
{
    m_timer.cancel();
}

void QSchedulerPtzPresetAction::trigger(int)
{
    start();
}

void QSchedulerPtzPresetAction::recall()
{
    QSchedulerItemUtils::sendPresetRecall(m_app, m_channel, m_preset);
}

void QSchedulerPtzPresetAction::configure(IfCmd *command)
{
    QSchedulerItemUtils::configure<IfSetPtzPreset, IfGetPtzPreset>(
        command,
        [this](const QSetPtzPresetRequest &request) {
            m_channel.clear();
            m_channel = QSchedulerItemUtils::findObject<IfVideoChannel>(m_app, request.videoId);
            if (!m_channel)
                return false;
            m_videoId = request.videoId;
            m_preset = request.preset;
            m_waitMs = QSchedulerItemUtils::secondsToMs(request.waitTime);
            if (m_settings) {
                m_settings->setValue(VideoKey, m_videoId);
                m_settings->setValue(PresetKey, m_preset);
                m_settings->setValue(WaitKey, request.waitTime);
                m_settings->sync();
            }
            return true;
        },
        [this](QGetPtzPresetResponse &response) {
            response.objects = QSchedulerItemUtils::objectsXml(m_app, QStringLiteral("video"));
            response.videoId = m_videoId;
            response.preset = m_preset;
            response.waitTime = QSchedulerItemUtils::msToSeconds(m_waitMs);
        });
}

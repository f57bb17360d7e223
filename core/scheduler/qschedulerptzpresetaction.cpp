/*
 * Sends one preset recall to a camera after a delay. start arms the inherited timer, recall runs
 * when it expires, and stop or a new start withdraws a recall that has not run yet. configure lets
 * the base take the camera and wait time first, then adds the preset number.
 */
#include "core/scheduler/qschedulerptzpresetaction.h"

#include "core/scheduler/qschedulercommands.h"
#include "core/scheduler/qscheduleritemutils.h"

#include <QtCore/QObject>

namespace {
const QString PresetKey = QStringLiteral("preset");
} // namespace

QSchedulerPtzPresetAction::QSchedulerPtzPresetAction(IfApp *app, IfSchedulerItemObserver *observer,
                                                     IfSettings *settings,
                                                     IfTaskScheduler *scheduler,
                                                     const QString &name)
    : QSchedulerPtzAction(app, observer, settings, scheduler, name)
{
    if (m_settings)
        m_preset = m_settings->value(PresetKey, 0).toInt();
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
    // A repeated start begins the wait again instead of adding a second recall: with a 10 s wait,
    // starts at 0 s and 4 s give one recall, at 14 s.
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
    // No stop follows, since stop would cancel the recall just armed.
    start();
}

void QSchedulerPtzPresetAction::recall()
{
    // Camera and preset are read when the timer expires, so a Set accepted during the wait changes
    // which recall is sent.
    QSchedulerItemUtils::sendPresetRecall(m_app, m_channel, m_preset);
}

void QSchedulerPtzPresetAction::configure(IfCmd *command)
{
    QSchedulerItemUtils::configure<IfSetPtzPreset, IfGetPtzPreset>(
        command,
        [this](const QSetPtzPresetRequest &request) {
            if (!setCamera(request.videoId, request.waitTime))
                return false;
            m_preset = request.preset;
            if (m_settings) {
                m_settings->setValue(PresetKey, m_preset);
                // Also covers the camera and wait time that setCamera wrote.
                m_settings->sync();
            }
            return true;
        },
        [this](QGetPtzPresetResponse &response) {
            getCamera(response);
            response.preset = m_preset;
        });
}

/*
 * Moves a camera to one preset when a run begins and to another some time after it ends. start
 * sends the first recall at once, stop arms the inherited timer, and recallSecond sends the other
 * when it expires. trigger calls start and stop back to back, so the wait alone then separates the
 * two recalls.
 */
#include "core/scheduler/qschedulerptzpresetsaction.h"

#include "core/scheduler/qschedulercommands.h"
#include "core/scheduler/qscheduleritemutils.h"

#include <QtCore/QObject>

namespace {
const QString Preset1Key = QStringLiteral("preset1");
const QString Preset2Key = QStringLiteral("preset2");
} // namespace

QSchedulerPtzPresetsAction::QSchedulerPtzPresetsAction(IfApp *app,
                                                       IfSchedulerItemObserver *observer,
                                                       IfSettings *settings,
                                                       IfTaskScheduler *scheduler,
                                                       const QString &name)
    : QSchedulerPtzAction(app, observer, settings, scheduler, name)
{
    if (m_settings) {
        m_preset1 = m_settings->value(Preset1Key, 0).toInt();
        m_preset2 = m_settings->value(Preset2Key, 0).toInt();
    }
}

QString QSchedulerPtzPresetsAction::description()
{
    if (!m_channel)
        return QSchedulerItemUtils::notConfiguredText();
    return QObject::tr("Recall preset %1 on %2. In the end recall preset %3 after %4 sec.")
        .arg(QString::number(m_preset1), m_channel->name(), QString::number(m_preset2),
             QString::number(m_waitMs / 1000));
}

void QSchedulerPtzPresetsAction::start()
{
    if (!m_channel)
        return;
    // A second recall still waiting from an earlier stop would otherwise move the camera away
    // during the new run.
    m_timer.cancel();
    QSchedulerItemUtils::sendPresetRecall(m_app, m_channel, m_preset1);
}

void QSchedulerPtzPresetsAction::stop()
{
    // The wait counts from stop, not from start: a run from 0 s to 60 s with a 10 s wait recalls
    // the second preset at 70 s, and a new start at 65 s cancels that.
    m_timer.setMethod(this, &QSchedulerPtzPresetsAction::recallSecond);
    m_timer.start(m_waitMs);
}

void QSchedulerPtzPresetsAction::trigger(int)
{
    // With no wait the second recall would follow the first immediately, so a one-shot then sends
    // neither.
    if (m_waitMs == 0)
        return;
    start();
    stop();
}

void QSchedulerPtzPresetsAction::recallSecond()
{
    QSchedulerItemUtils::sendPresetRecall(m_app, m_channel, m_preset2);
}

void QSchedulerPtzPresetsAction::configure(IfCmd *command)
{
    QSchedulerItemUtils::configure<IfSetPtzPresets, IfGetPtzPresets>(
        command,
        [this](const QSetPtzPresetsRequest &request) {
            // A refused camera returns before the presets change, so both numbers and their stored
            // values stay as they were.
            if (!setCamera(request.videoId, request.waitTime))
                return false;
            m_preset1 = request.preset1;
            m_preset2 = request.preset2;
            if (m_settings) {
                m_settings->setValue(Preset1Key, m_preset1);
                m_settings->setValue(Preset2Key, m_preset2);
                m_settings->sync();
            }
            return true;
        },
        [this](QGetPtzPresetsResponse &response) {
            getCamera(response);
            response.preset1 = m_preset1;
            response.preset2 = m_preset2;
        });
}

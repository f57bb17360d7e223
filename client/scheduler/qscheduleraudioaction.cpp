/*
 * Holds the object name of one audio channel and hands it to the client's current-item object when
 * the action runs. configure() serves the scheduler's set and get commands, with the set path
 * updating both m_audio and the stored settings. Since those commands and perform() come from
 * different threads, m_audio is reached under m_lock once construction is over.
 */
#include "client/scheduler/qscheduleraudioaction.h"

#include "client/base/currentiteminterface.h"
#include "client/base/kivinterface.h"
#include "client/scheduler/qscheduleractioncommands.h"
#include "core/objects/ifaudiochannel.h"
#include "core/scheduler/qscheduleritemutils.h"

QSchedulerAudioAction::QSchedulerAudioAction(KivInterface *application,
                                             IfSchedulerItemObserver *observer,
                                             IfSettings *settings, IfTaskScheduler *,
                                             const QString &name)
    : QSchedulerClientAction(application, observer, settings, name),
      m_audio(settingsValue(QStringLiteral("audio")))
{ }

QString QSchedulerAudioAction::audio() const
{
    QMutexLocker locker(&m_lock);
    return m_audio;
}

QString QSchedulerAudioAction::description()
{
    IfApp *core = m_application ? m_application->core() : nullptr;
    // Only the object name is stored, so the channel is looked up on each call; with no match the
    // text says that nothing is configured.
    const QIfPtr<IfAudioChannel> channel
        = QSchedulerItemUtils::findObject<IfAudioChannel>(core, audio());
    if (!channel)
        return QSchedulerItemUtils::notConfiguredText();
    return QObject::tr("Set audio channel to: %1").arg(channel->name());
}

void QSchedulerAudioAction::configure(IfCmd *command)
{
    QSchedulerItemUtils::configure<IfSetAudioAction, IfGetAudioAction>(
        command,
        [this](const QSetAudioActionRequest &request) {
            {
                // The lock is dropped before storeSettings(), so a reader in audio() does not wait
                // for the settings to be written.
                QMutexLocker locker(&m_lock);
                m_audio = request.audio;
            }
            storeSettings({{QStringLiteral("audio"), request.audio}});
            return true;
        },
        [this](QGetAudioActionResponse &response) {
            // The candidates as they are at the time of the request.
            response.objects = QSchedulerItemUtils::objectsXml(
                m_application ? m_application->core() : nullptr, QStringLiteral("audio"));
            response.audio = audio();
        });
}

void QSchedulerAudioAction::perform()
{
    // A copy is taken, so m_lock is not held during setAudioChannel().
    const QString value = audio();
    CurrentItemInterface *current = m_application ? m_application->current() : nullptr;
    if (!value.isEmpty() && current)
        current->setAudioChannel(value);
}

/*
 * Plays a configured sound file when the action is performed. The path starts from the settings,
 * is replaced by a Set command in configure(), and is read under m_lock through mediaSource().
 * perform() hands a copy to m_player, which is playSound() unless setPlayer() has replaced it.
 * Each playback gets its own effect object, so a new sound does not cut off an earlier one.
 */
#include "client/scheduler/qschedulerplaysoundaction.h"

#include "client/scheduler/qscheduleractioncommands.h"
#include "core/scheduler/qscheduleritemutils.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QUrl>
#include <QtMultimedia/QSoundEffect>

QSchedulerPlaySoundAction::QSchedulerPlaySoundAction(KivInterface *application,
                                                     IfSchedulerItemObserver *observer,
                                                     IfSettings *settings, IfTaskScheduler *,
                                                     const QString &name)
    : QSchedulerClientAction(application, observer, settings, name),
      m_mediaSource(settingsValue(QStringLiteral("mediaSource"))), m_player(&playSound)
{ }

QString QSchedulerPlaySoundAction::mediaSource() const
{
    QMutexLocker locker(&m_lock);
    return m_mediaSource;
}

QString QSchedulerPlaySoundAction::description()
{
    const QString path = mediaSource();
    return path.isEmpty() ? QSchedulerItemUtils::notConfiguredText()
                          : QObject::tr("Play sound: %1").arg(path);
}

void QSchedulerPlaySoundAction::configure(IfCmd *command)
{
    QSchedulerItemUtils::configure<IfSetPlaySoundAction, IfGetPlaySoundAction>(
        command,
        [this](const QSetPlaySoundActionRequest &request) {
            {
                // The inner block releases the lock before storeSettings(), which works from the
                // request and needs no member.
                QMutexLocker locker(&m_lock);
                m_mediaSource = request.mediaSource;
            }
            storeSettings({{QStringLiteral("mediaSource"), request.mediaSource}});
            return true;
        },
        [this](QGetPlaySoundActionResponse &response) { response.mediaSource = mediaSource(); });
}

void QSchedulerPlaySoundAction::perform()
{
    // Calling an empty std::function would throw, so without a player nothing is played.
    if (m_player)
        m_player(mediaSource());
}

void QSchedulerPlaySoundAction::playSound(const QString &path)
{
    if (path.isEmpty())
        return; // nothing to hear
    // Owned by the application until it has played or failed to load.
    auto *effect = new QSoundEffect(QCoreApplication::instance());
    // Both handlers are connected before setSource(), so a failure reported while the source is
    // being set is not missed. deleteLater() is used because the effect is still emitting the
    // signal.
    QObject::connect(effect, &QSoundEffect::statusChanged, effect, [effect] {
        if (effect->status() == QSoundEffect::Error)
            effect->deleteLater();
    });
    // Not playing while the status is still Loading does not mean the sound has finished, so the
    // effect is kept.
    QObject::connect(effect, &QSoundEffect::playingChanged, effect, [effect] {
        if (!effect->isPlaying() && effect->status() != QSoundEffect::Loading)
            effect->deleteLater();
    });
    effect->setSource(QUrl::fromLocalFile(path));
    effect->play();
}

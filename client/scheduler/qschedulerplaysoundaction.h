#pragma once

#include "client/scheduler/qschedulerclientaction.h"

#include <functional>

// Plays a sound file through the client's default audio output, without
// waiting for it (catalogue type "SchedulerPlaySoundAction"). Settings key
// "mediaSource" (the file's path). Without a sound device nothing is heard
// and nothing fails.
class QSchedulerPlaySoundAction final : public QSchedulerClientAction
{
public:
    using Player = std::function<void(const QString &path)>;

    QSchedulerPlaySoundAction(KivInterface *application, IfSchedulerItemObserver *observer,
                              IfSettings *settings, IfTaskScheduler *scheduler,
                              const QString &name);

    QString description() override;
    void configure(IfCmd *command) override;

    // Plays the file once; the sound effect deletes itself when done.
    static void playSound(const QString &path);
    // Test seam: replaces playSound for this action.
    void setPlayer(Player player) { m_player = std::move(player); }

protected:
    void perform() override;

private:
    QString mediaSource() const;

    QString m_mediaSource;
    Player m_player;
};

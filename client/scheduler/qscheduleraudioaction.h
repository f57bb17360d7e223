#pragma once

#include "client/scheduler/qschedulerclientaction.h"

// Makes an audio channel the client's current one, which the audio player
// follows (catalogue type "SchedulerAudioAction"). Settings key "audio" (the
// channel's object name).
class QSchedulerAudioAction final : public QSchedulerClientAction
{
public:
    QSchedulerAudioAction(KivInterface *application, IfSchedulerItemObserver *observer,
                          IfSettings *settings, IfTaskScheduler *scheduler, const QString &name);

    QString description() override;
    void configure(IfCmd *command) override;

protected:
    void perform() override;

private:
    QString audio() const;

    QString m_audio;
};

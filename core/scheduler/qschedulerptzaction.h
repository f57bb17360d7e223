#pragma once

#include "core/app/ifsettings.h"
#include "core/app/qcoretask.h"
#include "core/app/qifptr.h"
#include "core/objects/ifvideochannel.h"
#include "core/scheduler/ifscheduler.h"
#include "core/scheduler/qscheduleritemutils.h"

class IfApp;

// What the PTZ preset actions share: the camera they move (settings key
// "videoId"), the wait time (settings key "waitTime", seconds), the timer that
// runs a delayed recall on the item's task scheduler, and the camera and wait
// time parts of their Set and Get commands.
//
// No lock: as for the actions themselves, everything here belongs to the
// thread of the item's task scheduler or to a time when the timer cannot run.
class QSchedulerPtzAction : public QUnknownInterface<IfSchedulerAction>
{
public:
    void deleteThis() override { delete this; }
    QString name() override { return m_name; }

protected:
    // Reads the camera and the wait time from `settings`, when given.
    QSchedulerPtzAction(IfApp *app, IfSchedulerItemObserver *observer, IfSettings *settings,
                        IfTaskScheduler *scheduler, const QString &name);
    // Cancels a recall still waiting.
    ~QSchedulerPtzAction() override;

    // Aims the action at the camera registered under `videoId` with the wait
    // time `waitTime` (seconds) and writes both to the settings without
    // syncing them. Without such a camera answers false: the action is then
    // left with no camera and keeps its video id, wait time and settings.
    bool setCamera(const QString &videoId, qint32 waitTime);
    // Fills the camera list, the video id and the wait time of a Get response.
    template<class Response> void getCamera(Response &response)
    {
        response.objects = QSchedulerItemUtils::objectsXml(m_app, QStringLiteral("video"));
        response.videoId = m_videoId;
        response.waitTime = QSchedulerItemUtils::msToSeconds(m_waitMs);
    }

    IfApp *const m_app;
    IfSchedulerItemObserver *const m_observer;
    const QIfPtr<IfSettings> m_settings;
    QIfPtr<IfVideoChannel> m_channel;
    const QString m_name;
    QCoreTask m_timer;
    QString m_videoId;
    qint64 m_waitMs = 0;
};

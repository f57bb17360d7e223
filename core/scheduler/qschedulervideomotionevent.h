#pragma once

#include "core/objects/ifvideochannel.h"
#include "core/scheduler/qschedulerobjectevent.h"

// Motion, or no motion, in chosen motion windows of a camera, lasting the
// activation time (catalogue types "VideoMotionEvent", "VideoNoMotionEvent",
// "VideoMotionCondition", "VideoNoMotionCondition"). The mode follows the
// item name: no motion when it contains "VideoNoMotion". The channel's
// cameraType value is the motion word tested against the window mask.
// Settings keys "activationTime" (seconds), "videoId" and "windowMask".
class QSchedulerVideoMotionEvent final : public QSchedulerObjectEvent<IfVideoChannel>
{
public:
    QSchedulerVideoMotionEvent(IfApp *app, IfSchedulerItemObserver *observer, IfSettings *settings,
                               IfTaskScheduler *scheduler, const QString &name);

    QString description() override;
    void configure(IfCmd *command) override;

    bool isMotionMode() const { return m_motionMode; }

private:
    void attach() override;
    void fire() override;
    void resetForSet() override;
    void onCameraTypeChanged();
    // Whether the channel's current state is the one that counts.
    bool testHolds();

    const bool m_motionMode;
    bool m_pending = false; // the activation timer runs
    quint32 m_windowMask = 0;
};

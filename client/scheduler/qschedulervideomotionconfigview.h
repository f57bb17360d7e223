#pragma once

#include "client/scheduler/qscheduleritemconfigview.h"

#include <QtCore/QList>

class QCheckBox;
class QGridLayout;

// Configures a motion or no-motion event or condition: the camera, the
// activation time and the motion windows that count. The number of window
// boxes shown is the chosen channel's stateBitA value: 1 for a camera of a
// recorder that reports its state (the recorder has one motion bit per
// camera and reports no window count), 0 for a camera that is gone. Bits of
// the mask above that count are dropped by the next "Ok".
class QSchedulerVideoMotionConfigView : public QSchedulerItemConfigView
{
    Q_OBJECT

public:
    static constexpr int MaxWindows = 32;

    QSchedulerVideoMotionConfigView(KivInterface *application, const QString &id,
                                    LocalSettingsInterface *localSettings,
                                    GlobalSettingsInterface *globalSettings,
                                    const QContextData &contextData, QWidget *parent = nullptr);

    void load() override;
    // The motion-window boxes in use for the chosen camera.
    int windowCount() const { return m_windowCount; }

public slots:
    void configureEvent();

private slots:
    void videoChannelChanged(const QString &videoId);

private:
    QXmlComboBox *m_comboBox = nullptr;
    QSpinBox *m_spinBox = nullptr;
    QGridLayout *m_gridLayout = nullptr;
    QList<QCheckBox *> m_windows;
    int m_windowCount = 0;
};

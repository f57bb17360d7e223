#pragma once

#include "client/scheduler/qscheduleritemconfigview.h"

// Configures a set-audio-channel action: the channel, chosen among the audio
// channels of the connected recorders.
class QSchedulerAudioActionConfigView : public QSchedulerItemConfigView
{
    Q_OBJECT

public:
    QSchedulerAudioActionConfigView(KivInterface *application, const QString &id,
                                    LocalSettingsInterface *localSettings,
                                    GlobalSettingsInterface *globalSettings,
                                    const QContextData &contextData, QWidget *parent = nullptr);

    void load() override;

public slots:
    void configureAction();

private:
    QXmlComboBox *m_comboBox = nullptr;
};

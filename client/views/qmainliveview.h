#pragma once

#include "client/views/qmainviewbase.h"

// The live main tab ("LiveView"): live video in the centre; an unconfigured
// left panel gets the default items. GUI thread only.
class QMainLiveView : public QMainViewBase
{
    Q_OBJECT

public:
    QMainLiveView(KivInterface *application, const QString &id,
                  LocalSettingsInterface *localSettings, GlobalSettingsInterface *globalSettings,
                  const QContextData &contextData, QWidget *parent = nullptr);
};

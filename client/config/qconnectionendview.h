#pragma once

#include "client/config/qconnectionprogressview.h"

// The screen shown while disconnecting ("ConnectionEndView"):
// "Disconnecting ..." until the main window replaces it.
class QConnectionEndView : public QConnectionProgressView
{
    Q_OBJECT

public:
    QConnectionEndView(KivInterface *application, const QString &id,
                       LocalSettingsInterface *localSettings,
                       GlobalSettingsInterface *globalSettings, const QContextData &contextData,
                       QWidget *parent = nullptr);
};

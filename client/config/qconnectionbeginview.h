#pragma once

#include "client/config/qconnectionprogressview.h"

// The screen shown while connecting ("ConnectionBeginView"): "Connecting ..."
// and then each central-server login state the connection manager reports.
class QConnectionBeginView : public QConnectionProgressView
{
    Q_OBJECT

public:
    QConnectionBeginView(KivInterface *application, const QString &id,
                         LocalSettingsInterface *localSettings,
                         GlobalSettingsInterface *globalSettings, const QContextData &contextData,
                         QWidget *parent = nullptr);
};

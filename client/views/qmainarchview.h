#pragma once

#include "client/views/qmainviewbase.h"

// The archive main tab ("ArchView"): archive video in the centre;
// unconfigured left and bottom panels get the default items (the bottom one
// the archive player). GUI thread only.
class QMainArchView : public QMainViewBase
{
    Q_OBJECT

public:
    QMainArchView(KivInterface *application, const QString &id,
                  LocalSettingsInterface *localSettings, GlobalSettingsInterface *globalSettings,
                  const QContextData &contextData, QWidget *parent = nullptr);
};

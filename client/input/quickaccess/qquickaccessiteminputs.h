#pragma once

#include "client/input/quickaccess/qquickaccessitemdeviceobjects.h"

// Quick access "quickinputs": the current device's alarm inputs; choosing one commits its alarm
// when it is not committed yet. GUI thread only.
class QQuickAccessItemInputs : public QQuickAccessItemDeviceObjects
{
public:
    explicit QQuickAccessItemInputs(KivInterface *application)
        : QQuickAccessItemDeviceObjects(application, QStringLiteral("input"))
    { }

    QString title() override;
    QString iconName() override;
    bool invoke(int n) override;
};

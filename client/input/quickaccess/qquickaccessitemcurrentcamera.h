#pragma once

#include "client/input/quickaccess/qquickaccessitemdeviceobjects.h"

// Quick access "quickcurrentcamera": the current device's cameras; choosing one makes it the
// current video channel. GUI thread only.
class QQuickAccessItemCurrentCamera : public QQuickAccessItemDeviceObjects
{
public:
    explicit QQuickAccessItemCurrentCamera(KivInterface *application)
        : QQuickAccessItemDeviceObjects(application, QStringLiteral("video"))
    { }

    QString title() override;
    QString iconName() override;
    bool invoke(int n) override;
};

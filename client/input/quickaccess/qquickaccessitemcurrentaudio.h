#pragma once

#include "client/input/quickaccess/qquickaccessitemdeviceobjects.h"

// Quick access "quickcurrentaudio": the current device's audio channels; choosing one makes it the
// current audio channel. GUI thread only.
class QQuickAccessItemCurrentAudio : public QQuickAccessItemDeviceObjects
{
public:
    explicit QQuickAccessItemCurrentAudio(KivInterface *application)
        : QQuickAccessItemDeviceObjects(application, QStringLiteral("audio"))
    { }

    QString title() override;
    QString iconName() override;
    bool invoke(int n) override;
};

#pragma once

#include "client/input/quickaccess/qquickaccessitempresets.h"

// Quick access "quickrecallpreset": the current camera's presets; choosing one recalls it.
// GUI thread only.
class QQuickAccessItemRecallPreset : public QQuickAccessItemPresets
{
public:
    explicit QQuickAccessItemRecallPreset(KivInterface *application)
        : QQuickAccessItemPresets(application, false)
    { }

    QString title() override { return QObject::tr("Recall preset"); }
    QString iconName() override { return QStringLiteral("preset_recall"); }
};

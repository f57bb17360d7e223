#pragma once

#include "client/input/quickaccess/qquickaccessitempresets.h"

// Quick access "quicksavepreset": the current camera's presets; choosing one saves it.
// GUI thread only.
class QQuickAccessItemSavePreset : public QQuickAccessItemPresets
{
public:
    explicit QQuickAccessItemSavePreset(KivInterface *application)
        : QQuickAccessItemPresets(application, true)
    { }

    QString title() override { return QObject::tr("Save preset"); }
    QString iconName() override { return QStringLiteral("preset_save"); }
};

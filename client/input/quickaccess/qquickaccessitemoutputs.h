#pragma once

#include "client/input/quickaccess/qquickaccessitemdeviceobjects.h"

// Quick access "quickoutputs": the current device's outputs; choosing one triggers its output
// action, which switches the output over. GUI thread only.
class QQuickAccessItemOutputs : public QQuickAccessItemDeviceObjects
{
public:
    explicit QQuickAccessItemOutputs(KivInterface *application)
        : QQuickAccessItemDeviceObjects(application, QStringLiteral("output"))
    { }

    QString title() override;
    QString iconName() override;
    bool invoke(int n) override;
};

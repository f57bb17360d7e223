#pragma once

#include "client/input/ptz/qptzaxisaction.h"

// Moves the iris while held: "iris_open" at +speed, "iris_close" at -speed.
class QPtzIrisAction : public QPtzAxisAction
{
    Q_OBJECT

public:
    QPtzIrisAction(KivInterface *application, const QString &name, const QContextData &params,
                   QObject *parent);
};

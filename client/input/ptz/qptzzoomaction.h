#pragma once

#include "client/input/ptz/qptzaxisaction.h"

// Zooms while held: "zoom_in" at +speed, "zoom_out" at -speed.
class QPtzZoomAction : public QPtzAxisAction
{
    Q_OBJECT

public:
    QPtzZoomAction(KivInterface *application, const QString &name, const QContextData &params,
                   QObject *parent);
};

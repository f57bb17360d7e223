#pragma once

#include "client/input/ptz/qptzaxisaction.h"

// Changes the focus while held: "focus_near" at +speed, "focus_far" at -speed.
class QPtzFocusAction : public QPtzAxisAction
{
    Q_OBJECT

public:
    QPtzFocusAction(KivInterface *application, const QString &name, const QContextData &params,
                    QObject *parent);
};

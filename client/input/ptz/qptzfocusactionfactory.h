/*
 * Feeds the two focus items to the list factory. The names must be spelled as in QPtzFocusAction's
 * constructor, and without a prefix they also serve as icon names.
 */
#pragma once

#include "client/input/ptz/qptzfocusaction.h"
#include "client/input/ptz/qptzlistactionfactory.h"

#include <QtCore/QObject>

// The grouped action factory "PtzFocus".
class QPtzFocusActionFactory : public QPtzListActionFactory<QPtzFocusAction>
{
public:
    explicit QPtzFocusActionFactory(KivInterface *application, uint flags = 0x03)
        : QPtzListActionFactory<QPtzFocusAction>(
            application, flags, QStringLiteral("PtzFocus"), {"focus_near", "focus_far"},
            {QObject::tr("Focus near"), QObject::tr("Focus far")})
    { }
};

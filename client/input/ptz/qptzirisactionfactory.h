/*
 * Feeds the two iris items to the list factory. The names must be spelled as in QPtzIrisAction's
 * constructor, and without a prefix they also serve as icon names.
 */
#pragma once

#include "client/input/ptz/qptzirisaction.h"
#include "client/input/ptz/qptzlistactionfactory.h"

#include <QtCore/QObject>

// The grouped action factory "PtzIris".
class QPtzIrisActionFactory : public QPtzListActionFactory<QPtzIrisAction>
{
public:
    explicit QPtzIrisActionFactory(KivInterface *application, uint flags = 0x03)
        : QPtzListActionFactory<QPtzIrisAction>(
            application, flags, QStringLiteral("PtzIris"), {"iris_open", "iris_close"},
            {QObject::tr("Open iris"), QObject::tr("Close iris")})
    { }
};

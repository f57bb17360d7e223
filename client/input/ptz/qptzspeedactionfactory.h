/*
 * Feeds the three speeds to the list factory. The "speed_" prefix makes "slow" appear with the
 * icon "speed_slow", the same one QPtzSpeedAction picks for itself, so both places must change
 * together.
 */
#pragma once

#include "client/input/ptz/qptzlistactionfactory.h"
#include "client/input/ptz/qptzspeedaction.h"

#include <QtCore/QObject>

// The grouped action factory "PtzSpeed".
class QPtzSpeedActionFactory : public QPtzListActionFactory<QPtzSpeedAction>
{
public:
    explicit QPtzSpeedActionFactory(KivInterface *application, uint flags = 0x03)
        : QPtzListActionFactory<QPtzSpeedAction>(
            application, flags, QStringLiteral("PtzSpeed"), {"slow", "normal", "fast"},
            {QObject::tr("Slow"), QObject::tr("Normal"), QObject::tr("Fast")},
            QStringLiteral("speed_"))
    { }
};

/*
 * Feeds the eight directions to the list factory. Each name must also stand in the direction table
 * of QPtzMoveAction, or the created action moves nothing. Names and texts pair by position, so
 * both lists must be changed together.
 */
#pragma once

#include "client/input/ptz/qptzlistactionfactory.h"
#include "client/input/ptz/qptzmoveaction.h"

#include <QtCore/QObject>

// The grouped action factory "PtzMove".
class QPtzMoveActionFactory : public QPtzListActionFactory<QPtzMoveAction>
{
public:
    explicit QPtzMoveActionFactory(KivInterface *application, uint flags = 0x03)
        : QPtzListActionFactory<QPtzMoveAction>(
            application, flags, QStringLiteral("PtzMove"),
            {"left", "right", "up", "down", "up_left", "up_right", "down_left", "down_right"},
            {QObject::tr("Left"), QObject::tr("Right"), QObject::tr("Up"), QObject::tr("Down"),
             QObject::tr("Up Left"), QObject::tr("Up Right"), QObject::tr("Down Left"),
             QObject::tr("Down Right")})
    { }
};

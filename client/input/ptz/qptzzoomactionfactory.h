/*
 * Feeds the two zoom items to the list factory. The names must be spelled as in QPtzZoomAction's
 * constructor, and without a prefix they also serve as icon names.
 */
#pragma once

#include "client/input/ptz/qptzlistactionfactory.h"
#include "client/input/ptz/qptzzoomaction.h"

#include <QtCore/QObject>

// The grouped action factory "PtzZoom".
class QPtzZoomActionFactory : public QPtzListActionFactory<QPtzZoomAction>
{
public:
    explicit QPtzZoomActionFactory(KivInterface *application, uint flags = 0x03)
        : QPtzListActionFactory<QPtzZoomAction>(application, flags, QStringLiteral("PtzZoom"),
                                                {"zoom_in", "zoom_out"},
                                                {QObject::tr("Zoom in"), QObject::tr("Zoom out")})
    { }
};

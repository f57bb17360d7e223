/*
 * Binds the shared axis action to zoom. The first name and text pair is the positive direction,
 * the second the negative.
 */
#include "client/input/ptz/qptzzoomaction.h"

#include "client/base/ptzmanagerinterface.h"

QPtzZoomAction::QPtzZoomAction(KivInterface *application, const QString &name,
                               const QContextData &params, QObject *parent)
    : QPtzAxisAction(application, name, params, parent, &PTZManagerInterface::zoom,
                     {"zoom_in", tr("Zoom in")}, {"zoom_out", tr("Zoom out")})
{ }

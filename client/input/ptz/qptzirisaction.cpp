/*
 * Binds the shared axis action to moveIris. The first name and text pair is the positive
 * direction, the second the negative.
 */
#include "client/input/ptz/qptzirisaction.h"

#include "client/base/ptzmanagerinterface.h"

QPtzIrisAction::QPtzIrisAction(KivInterface *application, const QString &name,
                               const QContextData &params, QObject *parent)
    : QPtzAxisAction(application, name, params, parent, &PTZManagerInterface::moveIris,
                     {"iris_open", tr("Open iris")}, {"iris_close", tr("Close iris")})
{ }

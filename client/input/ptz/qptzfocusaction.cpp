/*
 * Binds the shared axis action to changeFocus. The first name and text pair is the positive
 * direction, the second the negative.
 */
#include "client/input/ptz/qptzfocusaction.h"

#include "client/base/ptzmanagerinterface.h"

QPtzFocusAction::QPtzFocusAction(KivInterface *application, const QString &name,
                                 const QContextData &params, QObject *parent)
    : QPtzAxisAction(application, name, params, parent, &PTZManagerInterface::changeFocus,
                     {"focus_near", tr("Focus near")}, {"focus_far", tr("Focus far")})
{ }

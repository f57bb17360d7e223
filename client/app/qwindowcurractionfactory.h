#pragma once

#include "client/app/qwindowactionfactory.h"
#include "client/app/qwindowcurraction.h"

// The grouped action factory "current": one action "current." + window name
// per window whose object exists, which makes that window the current one.
class QWindowCurrActionFactory : public QWindowActionFactory<QWindowCurrAction>
{
public:
    QWindowCurrActionFactory(KivInterface *application, uint flags)
        : QWindowActionFactory(application, flags, QStringLiteral("current."),
                               QT_TR_NOOP("Activate "))
    { }
};

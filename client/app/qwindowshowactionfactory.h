#pragma once

#include "client/app/qwindowactionfactory.h"
#include "client/app/qwindowshowaction.h"

// The grouped action factory "window": one action per window whose object
// exists, named by the window name, which shows that window.
class QWindowShowActionFactory : public QWindowActionFactory<QWindowShowAction>
{
public:
    QWindowShowActionFactory(KivInterface *application, uint flags)
        : QWindowActionFactory(application, flags, QString(), QT_TR_NOOP("Show "))
    { }
};

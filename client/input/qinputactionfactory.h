#pragma once

#include "client/input/qdeviceobjectactionfactory.h"
#include "client/input/qinputaction.h"

// The grouped action factory "input": one QInputAction per input object key.
class QInputActionFactory : public QDeviceObjectActionFactory<QInputAction>
{
public:
    explicit QInputActionFactory(KivInterface *application, uint flags = 0x01)
        : QDeviceObjectActionFactory<QInputAction>(application, flags, QStringLiteral("input"))
    { }
};

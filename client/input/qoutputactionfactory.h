#pragma once

#include "client/input/qdeviceobjectactionfactory.h"
#include "client/input/qoutputaction.h"

// The grouped action factory "output": one QOutputAction per output object key.
class QOutputActionFactory : public QDeviceObjectActionFactory<QOutputAction>
{
public:
    explicit QOutputActionFactory(KivInterface *application, uint flags = 0x01)
        : QDeviceObjectActionFactory<QOutputAction>(application, flags, QStringLiteral("output"))
    { }
};

#pragma once

// Short ways from the client to the core's services.

#include "client/base/kivinterface.h"
#include "core/app/ifapp.h"

class IfDeviceManager;

// The core's device manager, or null without a client or a core.
inline IfDeviceManager *deviceManager(KivInterface *application)
{
    IfApp *core = application ? application->core() : nullptr;
    return core ? core->deviceManager() : nullptr;
}

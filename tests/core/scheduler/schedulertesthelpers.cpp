/*
 * Sets up and takes down the application the scheduler tests run in: command types are registered
 * with the IO manager, and the managers are published through the services for the items to find.
 */
#include "schedulertesthelpers.h"

#include "core/messaging/qcoremessages.h"
#include "core/messaging/qioallocator.h"

namespace schedulertest {

// The device manager gets a pointer to the scheduler, so the scheduler must stay declared before
// it.
TestApp::TestApp() : devices(std::make_unique<QDeviceManager>(&scheduler))
{
    registerCoreMessages(&io);
    qRegisterIoType<QSetSchedulerOutputEvent>(&io);
    qRegisterIoType<QGetSchedulerOutputEvent>(&io);
    qRegisterIoType<QSetSchedulerInputEvent>(&io);
    qRegisterIoType<QGetSchedulerInputEvent>(&io);
    qRegisterIoType<QSetVideoMotionEvent>(&io);
    qRegisterIoType<QGetVideoMotionEvent>(&io);
    qRegisterIoType<QSetVideoNoSignalEvent>(&io);
    qRegisterIoType<QGetVideoNoSignalEvent>(&io);
    qRegisterIoType<QSetTaskDates>(&io);
    qRegisterIoType<QGetTaskDates>(&io);
    qRegisterIoType<QSetTimeTable>(&io);
    qRegisterIoType<QGetTimeTable>(&io);
    qRegisterIoType<QSetNoDeviceEvent>(&io);
    qRegisterIoType<QGetNoDeviceEvent>(&io);
    qRegisterIoType<QSetSchedulerOutputAction>(&io);
    qRegisterIoType<QGetSchedulerOutputAction>(&io);
    qRegisterIoType<QSetPtzPreset>(&io);
    qRegisterIoType<QGetPtzPreset>(&io);
    qRegisterIoType<QSetPtzPresets>(&io);
    qRegisterIoType<QGetPtzPresets>(&io);
    qRegisterIoType<QSetStartProgram>(&io);
    qRegisterIoType<QGetStartProgram>(&io);
    services.objectManager = &objects;
    services.taskScheduler = &scheduler;
    services.ioManager = &io;
    services.deviceManager = devices.get();
}

TestApp::~TestApp()
{
    // The published pointer is cleared first, so a lookup during the manager's destruction finds
    // null and not a half-destroyed object.
    services.deviceManager = nullptr;
    devices.reset();
}

void TestApp::addDevice(const QString &typeId, int count)
{
    QIfPtr<IfDeviceInfo> info;
    devices->deviceInfo(QStringLiteral("tarn.001"), info.put());
    info->setConnected(true);
    info->setTitle(QStringLiteral("Recorder 1"));
    // The bit array has `count` bits, all set: 3 gives the mask 111, one bit per object.
    info->setTypeMask(typeId, QBitArray(count, true), 1, -1);
}

} // namespace schedulertest

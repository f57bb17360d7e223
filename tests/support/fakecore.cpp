/*
 * Wires the core services into a FakeApp and initialises the device on top of them; the destructor
 * takes the device down first, while the services it uses still exist.
 */
#include "tests/support/fakecore.h"

#include "core/objects/qobjectfactory.h"

#include <QtCore/QCoreApplication>

namespace kivtest {

FakeCore::FakeCore(const QString &deviceName, qint64 notifyDelayMs)
    : devices(&scheduler, notifyDelayMs),
      app({.objectManager = &objects,
           .cpuThreadPool = &cpu,
           .taskScheduler = &scheduler,
           .frameAllocator = &pool,
           .deviceManager = &devices}),
      device(&scheduler, deviceName)
{
    registerDeviceObjectFactories(&objects, &app);
    device.init(&app, QString());
}

FakeCore::~FakeCore()
{
    device.exit();
    // Comes before the event pass, so events posted by the last jobs are handled there.
    cpu.waitForDone();
    // Runs left on the scheduler find their targets gone.
    QCoreApplication::processEvents();
}

} // namespace kivtest

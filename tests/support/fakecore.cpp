#include "tests/support/fakecore.h"

#include "core/objects/qaudiochannel.h"
#include "core/objects/qinput.h"
#include "core/objects/qobjectfactory.h"
#include "core/objects/qobjectproxy.h"
#include "core/objects/qoutput.h"
#include "core/objects/qvideochannel.h"

#include <QtCore/QCoreApplication>

namespace kivtest {

namespace {

template <class T>
void registerFactory(IfObjectManager *objects, IfApp *app, const char *type)
{
    QIfPtr<IfUnknownObject> factory(new QObjectFactory<T>(app));
    objects->registerObject(QString::fromLatin1(type), factory.get());
}

} // namespace

FakeCore::FakeCore(const QString &deviceName, qint64 notifyDelayMs)
    : devices(&scheduler, notifyDelayMs),
      app({.objectManager = &objects,
           .cpuThreadPool = &cpu,
           .taskScheduler = &scheduler,
           .frameAllocator = &pool,
           .deviceManager = &devices}),
      device(&scheduler, deviceName)
{
    // The factories the core application registers for device objects.
    registerFactory<QObjectProxy>(&objects, &app, "object");
    registerFactory<QVideoChannel>(&objects, &app, "video");
    registerFactory<QAudioChannel>(&objects, &app, "audio");
    registerFactory<QInput>(&objects, &app, "input");
    registerFactory<QOutput>(&objects, &app, "output");
    device.init(&app, QString());
}

FakeCore::~FakeCore()
{
    device.exit();
    cpu.waitForDone();
    // Runs left on the scheduler find their targets gone.
    QCoreApplication::processEvents();
}

} // namespace kivtest

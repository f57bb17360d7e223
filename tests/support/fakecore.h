#pragma once

#include "core/app/qcoreobjectmanager.h"
#include "core/app/qcoretaskscheduler2.h"
#include "core/app/qcorethreadpool.h"
#include "core/app/qmediaframeallocator.h"
#include "core/objects/qdevicemanager.h"
#include "tests/core/fakeapp.h"
#include "tests/support/fakedevice.h"

namespace kivtest {

// The core services a FakeDevice needs, without a core application: an
// object manager with the core's object factories, a device manager, the
// frame pool, a CPU pool for the decoders and a task scheduler on the thread
// that builds it (run while waitUntil pumps events), all reached through
// `app`, and `device`, initialised. Services a test needs beyond these go
// into app.services before the code under test takes the application.
//
// Build and destroy it on the test thread; device notifications come
// `notifyDelayMs` after a description's first change.
class FakeCore
{
public:
    explicit FakeCore(const QString &deviceName = QStringLiteral("fake.001"),
                      qint64 notifyDelayMs = 0);
    ~FakeCore();

    FakeCore(const FakeCore &) = delete;
    FakeCore &operator=(const FakeCore &) = delete;

    // Object `key` as interface I, as a client opens it (the object manager
    // makes a disconnected proxy for an unknown object of a known type); null
    // when it has none or the object lacks the interface.
    template <class I>
    QIfPtr<I> object(const QString &key)
    {
        QIfPtr<I> out;
        if (!objects.queryObject(key, I::IID, reinterpret_cast<void **>(out.put())))
            out.clear();
        return out;
    }

    QMediaFrameAllocator pool;
    QCoreThreadPool cpu;
    QCoreTaskScheduler2 scheduler;
    QCoreObjectManager objects;
    QDeviceManager devices;
    FakeApp app;
    FakeDevice device;
};

} // namespace kivtest

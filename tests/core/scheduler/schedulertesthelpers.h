#pragma once

// Fakes shared by the scheduler item tests: the configuration command classes
// (which come with the scheduler engine, not with the core), an application
// with object, IO and device managers and a scheduler on the test thread, an
// in-memory settings group, an engine observer, a provider that keeps what
// the device objects are sent, an owner of one item and an event-loop pump.

#include "core/app/ifapp.h"
#include "core/app/ifsettings.h"
#include "core/app/qcoreobjectmanager.h"
#include "core/app/qcoretaskscheduler2.h"
#include "core/app/qifptr.h"
#include "core/app/qiomanager.h"
#include "core/messaging/qcmd.h"
#include "core/objects/ifobjectproxy.h"
#include "core/objects/ifobjectproxyobserver.h"
#include "core/objects/qdevicemanager.h"
#include "core/scheduler/ifscheduler.h"
#include "core/scheduler/qschedulercommands.h"
#include "tests/core/fakeapp.h"
#include "tests/core/manualscheduler.h"
#include "tests/core/recordingprovider.h"
#include "tests/support/kivtest.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QHash>
#include <QtCore/QStringList>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace schedulertest {

// A command class of the scheduler interface, registered under its class
// name without the "Q"; left defined for the client scheduler tests.
#define SCHEDULER_TEST_COMMAND(Class, Interface)                                                   \
    class Class : public QCmd<Interface::Request, Interface::Response, Interface>                  \
    {                                                                                              \
    public:                                                                                        \
        static constexpr const char *TypeName = &#Class[1];                                        \
        const char *typeName() const override { return TypeName; }                                 \
    };

SCHEDULER_TEST_COMMAND(QSetSchedulerOutputEvent, IfSetSchedulerOutputEvent)
SCHEDULER_TEST_COMMAND(QGetSchedulerOutputEvent, IfGetSchedulerOutputEvent)
SCHEDULER_TEST_COMMAND(QSetSchedulerInputEvent, IfSetSchedulerInputEvent)
SCHEDULER_TEST_COMMAND(QGetSchedulerInputEvent, IfGetSchedulerInputEvent)
SCHEDULER_TEST_COMMAND(QSetVideoMotionEvent, IfSetVideoMotionEvent)
SCHEDULER_TEST_COMMAND(QGetVideoMotionEvent, IfGetVideoMotionEvent)
SCHEDULER_TEST_COMMAND(QSetVideoNoSignalEvent, IfSetVideoNoSignalEvent)
SCHEDULER_TEST_COMMAND(QGetVideoNoSignalEvent, IfGetVideoNoSignalEvent)
SCHEDULER_TEST_COMMAND(QSetTaskDates, IfSetTaskDates)
SCHEDULER_TEST_COMMAND(QGetTaskDates, IfGetTaskDates)
SCHEDULER_TEST_COMMAND(QSetTimeTable, IfSetTimeTable)
SCHEDULER_TEST_COMMAND(QGetTimeTable, IfGetTimeTable)
SCHEDULER_TEST_COMMAND(QSetNoDeviceEvent, IfSetNoDeviceEvent)
SCHEDULER_TEST_COMMAND(QGetNoDeviceEvent, IfGetNoDeviceEvent)
SCHEDULER_TEST_COMMAND(QSetSchedulerOutputAction, IfSetSchedulerOutputAction)
SCHEDULER_TEST_COMMAND(QGetSchedulerOutputAction, IfGetSchedulerOutputAction)
SCHEDULER_TEST_COMMAND(QSetPtzPreset, IfSetPtzPreset)
SCHEDULER_TEST_COMMAND(QGetPtzPreset, IfGetPtzPreset)
SCHEDULER_TEST_COMMAND(QSetPtzPresets, IfSetPtzPresets)
SCHEDULER_TEST_COMMAND(QGetPtzPresets, IfGetPtzPresets)
SCHEDULER_TEST_COMMAND(QSetStartProgram, IfSetStartProgram)
SCHEDULER_TEST_COMMAND(QGetStartProgram, IfGetStartProgram)

// A new command with one reference held by the result.
template<class T> QIfPtr<T> makeCommand()
{
    return QIfPtr<T>(new T);
}

// The request record of a command made by makeCommand().
template<class T> typename T::RequestType &request(const QIfPtr<T> &command)
{
    return *static_cast<typename T::RequestType *>(command->request());
}
template<class T> typename T::ResponseType &response(const QIfPtr<T> &command)
{
    return *static_cast<typename T::ResponseType *>(command->response());
}

// An in-memory settings group; counts its syncs.
class FakeSettings : public QUnknownObject<IfSettings>
{
public:
    bool isValid() override { return true; }
    QString group() override { return QStringLiteral("task.item"); }
    QStringList childGroups() override { return {}; }
    bool childSettings(const QString &, IfSettings **) override { return false; }
    void removeGroup(const QString &) override { }
    void removeAll() override { data.clear(); }
    void setValue(const QString &key, const QVariant &value) override { data.insert(key, value); }
    QVariant value(const QString &key, const QVariant &defaultValue) override
    {
        return data.value(key, defaultValue);
    }
    void setValues(const QHash<QString, QVariant> &more) override { data.insert(more); }
    QHash<QString, QVariant> values() override { return data; }
    void sync() override { ++syncs; }

    QHash<QString, QVariant> data;
    int syncs = 0;
};

// The engine's side: keeps every itemChanged with the value isActive had.
class FakeObserver : public QUnknownInterface<IfSchedulerItemObserver>
{
public:
    void itemChanged(IfSchedulerEvent *event) override { changes.push_back(event->isActive()); }
    int count() const { return int(changes.size()); }

    std::vector<bool> changes;
};

using kivtest::RecordingProvider;


// Owns one item and deletes it before the application goes.
template<class T> struct Item
{
    T *item = nullptr;
    ~Item()
    {
        if (item)
            item->deleteThis();
    }
    T *operator->() const { return item; }
    operator T *() const { return item; }
};

// Object, IO and device managers, with a scheduler on a virtual clock whose
// tasks run on the test thread: time passes only inside pump and waitUntil,
// so no window can close between two statements of a test. The IO manager
// knows the core's messages and the configuration commands above.
class TestApp : public kivtest::FakeApp
{
public:
    TestApp();
    ~TestApp() override;

    // Registers the proxy (either face) in the object manager under `name`.
    template<class Proxy> Proxy *add(const QString &name, Proxy *proxy)
    {
        objects.registerObject(name, static_cast<IfObjectProxy *>(proxy));
        return proxy;
    }

    // A connected device "tarn.001" titled "Recorder 1" with `count` objects of
    // `typeId` in its live mask.
    void addDevice(const QString &typeId, int count);

    // Moves the virtual clock by exactly `ms`, then delivers queued events.
    void pump(int ms)
    {
        scheduler.advance(ms);
        QCoreApplication::processEvents();
    }
    // Waits for `condition`, the virtual clock following the real one (at
    // least a millisecond per look), so items driven by the wall clock or by
    // other threads get their time as well.
    bool waitUntil(const std::function<bool()> &condition, int timeoutMs)
    {
        QElapsedTimer real;
        real.start();
        qint64 last = 0;
        return kivtest::waitUntil([&] {
            const qint64 now = real.elapsed();
            scheduler.advance(std::max<qint64>(1, now - last));
            last = now;
            return condition();
        }, timeoutMs);
    }

    kivtest::ManualScheduler scheduler;
    QCoreObjectManager objects;
    QIoManager io;
    std::unique_ptr<QDeviceManager> devices;
};

} // namespace schedulertest

#pragma once

// Fixture and fakes shared by the proxy observer tests: a core-like set-up
// whose observer scheduler is the test thread's own (QCoreTaskScheduler2, run
// while kivtest::waitUntil pumps events), a CPU pool for the decoders, and an
// object manager that makes proxies on first lookup.

#include "core/app/qcoreobjectmanager.h"
#include "core/app/qcoretaskscheduler2.h"
#include "core/app/qcorethreadpool.h"
#include "core/app/qmediaframeallocator.h"
#include "core/objects/ifaccesscontext.h"
#include "core/objects/qobjectfactory.h"
#include "tests/core/objects/objecttesthelpers.h"
#include "tests/support/kivtest.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QThread>

#include <vector>

namespace observertest {

// Answers the three access questions from fixed flags.
class FakeAccess : public QUnknownObject<IfAccessContext>
{
public:
    bool canUseDevice(const QString &device) override
    {
        asked.push_back("device " + device.toStdString());
        return device_;
    }
    bool canConfigureDevice(const QString &device) override
    {
        asked.push_back("configure " + device.toStdString());
        return configure;
    }
    bool canUseObject(const QString &device, const QString &type, int index) override
    {
        asked.push_back("object " + device.toStdString() + " " + type.toStdString() + " "
                        + std::to_string(index));
        return object;
    }

    bool device_ = true;
    bool configure = true;
    bool object = true;
    std::vector<std::string> asked;
};

class ObserverTest : public ::testing::Test
{
protected:
    ObserverTest() { registerDeviceObjectFactories(&objects, &app); }
    ~ObserverTest() override
    {
        cpu.waitForDone();
        // Runs left on the test thread's scheduler find their targets gone.
        QCoreApplication::processEvents();
    }

    // The proxy of that name as interface I, made on first lookup.
    template <class I>
    QIfPtr<I> proxy(const QString &name)
    {
        QIfPtr<I> out;
        EXPECT_TRUE(objects.queryObject(name, I::IID, reinterpret_cast<void **>(out.put())));
        return out;
    }

    // Pumps the test thread until the condition holds.
    static bool settle(const std::function<bool()> &condition, int timeoutMs = 5000)
    {
        return kivtest::waitUntil(condition, timeoutMs);
    }
    // Lets the scheduler run what is queued now.
    static void pump()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }

    QMediaFrameAllocator pool;
    QCoreThreadPool cpu;
    QCoreTaskScheduler2 scheduler;
    kivtest::FakeApp app{
        {.cpuThreadPool = &cpu, .taskScheduler = &scheduler, .frameAllocator = &pool}};
    QCoreObjectManager objects;
};

} // namespace observertest

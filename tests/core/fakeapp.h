#pragma once

// A stand-in for the core application, shared by the core tests and benches.

#include "core/app/ifapp.h"
#include "core/app/ifunknown.h"

namespace kivtest {

// Answers every IfApp accessor from `services`: each service is null until the
// test (or a fake built on this one) sets it. Set the services before handing
// the application to the code under test; the accessors take no lock.
class FakeApp : public QUnknownInterface<IfApp>
{
public:
    // One field per accessor, in the accessors' order, so that a test can name
    // only what it offers: FakeApp app{{.taskScheduler = &scheduler}}.
    struct Services
    {
        IfCmdLine *cmdLine = nullptr;
        IfAppLog *log = nullptr;
        IfPluginManager *pluginManager = nullptr;
        IfObjectManager *objectManager = nullptr;
        IfTaskQueue *cpuThreadPool = nullptr;
        IfTaskQueue *taskThreadPool = nullptr;
        IfTaskScheduler *taskScheduler = nullptr;
        IfFrameAllocator *frameAllocator = nullptr;
        IfConnectionManager *connectionManager = nullptr;
        IfSettingsManager *settingsManager = nullptr;
        IfIoManager *ioManager = nullptr;
        IfDeviceManager *deviceManager = nullptr;
        IfSchedulerItemFactory *schedulerItemFactory = nullptr;
        IfNetworkManager *networkManager = nullptr;
        IfArchive *archive = nullptr;
        IfNetworkCmdDispatcher *networkCmdDispatcher = nullptr;
    };

    FakeApp() = default;
    explicit FakeApp(const Services &offered) : services(offered) { }

    IfCmdLine *cmdLine() override { return services.cmdLine; }
    IfAppLog *log() override { return services.log; }
    IfPluginManager *pluginManager() override { return services.pluginManager; }
    IfObjectManager *objectManager() override { return services.objectManager; }
    IfTaskQueue *cpuThreadPool() override { return services.cpuThreadPool; }
    IfTaskQueue *taskThreadPool() override { return services.taskThreadPool; }
    IfTaskScheduler *taskScheduler() override { return services.taskScheduler; }
    IfFrameAllocator *frameAllocator() override { return services.frameAllocator; }
    IfConnectionManager *connectionManager() override { return services.connectionManager; }
    IfSettingsManager *settingsManager() override { return services.settingsManager; }
    IfIoManager *ioManager() override { return services.ioManager; }
    IfDeviceManager *deviceManager() override { return services.deviceManager; }
    IfSchedulerItemFactory *schedulerItemFactory() override
    {
        return services.schedulerItemFactory;
    }
    IfNetworkManager *networkManager() override { return services.networkManager; }
    IfArchive *archive() override { return services.archive; }
    IfNetworkCmdDispatcher *networkCmdDispatcher() override
    {
        return services.networkCmdDispatcher;
    }

    Services services;
};

} // namespace kivtest

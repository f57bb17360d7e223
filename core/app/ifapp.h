#pragma once

#include "core/app/guid.h"
#include "core/app/ifunknown.h"

#include <QtCore/QString>

// Services reached through IfApp; each is declared in its own header.
class IfCmdLine;
class IfAppLog;
class IfPluginManager;
class IfObjectManager;
class IfTaskQueue;
class IfTaskScheduler;
class IfFrameAllocator;
class IfConnectionManager;
class IfSettingsManager;
class IfIoManager;
class IfDeviceManager;
class IfSchedulerItemFactory;
class IfNetworkManager;
class IfArchive;
class IfNetworkCmdDispatcher;

// The core application's service interface: the one way every part of the
// core, every core plug-in and the client reach the core's services.
//
// Lifetime: owned by the core application, never counted. Every accessor
// returns a pointer without a reference that stays valid until the core
// application is destroyed; networkCmdDispatcher() is the exception (see
// there). Users that receive an IfApp keep it without a reference.
// Threading: the accessors take no lock and may be called from any thread;
// the pointers are fixed before the core starts.
class IfApp : public IfUnknownInterface
{
public:
    using Base = IfUnknownInterface;
    static constexpr GUID IID = "{E014BFD3-8500-4693-863C-57B8C38D7543}"_guid;

    virtual IfCmdLine *cmdLine() = 0;
    virtual IfAppLog *log() = 0;
    virtual IfPluginManager *pluginManager() = 0;
    virtual IfObjectManager *objectManager() = 0;
    virtual IfTaskQueue *cpuThreadPool() = 0;
    virtual IfTaskQueue *taskThreadPool() = 0;
    virtual IfTaskScheduler *taskScheduler() = 0;
    virtual IfFrameAllocator *frameAllocator() = 0;
    virtual IfConnectionManager *connectionManager() = 0;
    virtual IfSettingsManager *settingsManager() = 0;
    virtual IfIoManager *ioManager() = 0;
    virtual IfDeviceManager *deviceManager() = 0;
    virtual IfSchedulerItemFactory *schedulerItemFactory() = 0;
    virtual IfNetworkManager *networkManager() = 0;
    virtual IfArchive *archive() = 0;
    // Null until the start sequence has made the dispatcher and again after
    // the stop sequence has deleted it: callers that may run outside the
    // running state check for null.
    virtual IfNetworkCmdDispatcher *networkCmdDispatcher() = 0;
};

// Optional interface of an object registered in the object manager that
// takes part in the core's start and stop. The object manager calls init and
// start in registration order during the start sequence (or at once for an
// object registered while the core is initialised or running), and stop and
// exit in the reverse order during the stop sequence, all on the core
// task-scheduler thread.
class IfManagedObject : public IfUnknownObject
{
public:
    using Base = IfUnknownObject;
    static constexpr GUID IID = "{B1EEF14A-835D-4023-A8D6-90EA0D1F88BE}"_guid;

    // Receives the registry (not counted) and the name it is registered under.
    virtual void init(IfObjectManager *objects, const QString &name) = 0;
    virtual void start() = 0;
    virtual void stop() = 0;
    // Releases what init and start took.
    virtual void exit() = 0;
};

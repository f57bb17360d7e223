#pragma once

// The network thread and its plug-ins. All networking of the system runs on
// one thread that runs the socket library's event loop; work that needs the
// network is packaged as network plug-ins, which the network manager
// initialises, starts, stops and exits there.

#include "core/app/guid.h"
#include "core/app/ifunknown.h"

class IfTaskScheduler;
class IfCmdSocket;
class IfCmdSocketObserver;
class IfMsgSocket;
class IfMsgSocketObserver;
class IfNetworkServer;
class IfNetworkServerObserver;

// Makes sockets on the network thread's event loop. Not counted: owned by the
// network manager, valid while it exists. Plain TCP only: a secure socket is
// refused.
class IfNetworkSocketFactory
{
public:
    virtual ~IfNetworkSocketFactory() = default;

    // A message socket with this id and no observer, wrapped in a command
    // socket with the given observer; *out receives one reference. False with
    // *out null when no socket can be made.
    virtual bool createCmdSocket(int id, IfCmdSocketObserver *observer, IfCmdSocket **out,
                                 bool secure)
        = 0;
    // A message socket with this id and observer; *out receives one reference.
    virtual bool createMsgSocket(int id, IfMsgSocketObserver *observer, IfMsgSocket **out,
                                 bool secure)
        = 0;
};

// Makes listening servers on the network thread's event loop. Not counted.
class IfNetworkServerFactory
{
public:
    virtual ~IfNetworkServerFactory() = default;

    // Accepted connections become command sockets with commandObserver.
    virtual bool createCmdServer(int id, IfNetworkServerObserver *observer,
                                 IfCmdSocketObserver *commandObserver, IfNetworkServer **out,
                                 bool secure)
        = 0;
    // Accepted connections are handed over as message sockets with socketObserver.
    virtual bool createMsgServer(int id, IfNetworkServerObserver *observer,
                                 IfMsgSocketObserver *socketObserver, IfNetworkServer **out,
                                 bool secure)
        = 0;
};

// Work that runs on the network thread. Every call is made there by the
// network manager. Not counted; its owner deletes it after removing it.
class IfNetworkPlugin
{
public:
    virtual ~IfNetworkPlugin() = default;

    // Used as the id of the manager's log lines.
    virtual const char *name() = 0;
    // Called once before anything else; the result is not examined.
    virtual bool init(IfTaskScheduler *scheduler, IfNetworkSocketFactory *sockets,
                      IfNetworkServerFactory *servers)
        = 0;
    // Begin work (open connections).
    virtual void start() = 0;
    // End work (close connections).
    virtual void stop() = 0;
    // Release what init made; the last call the manager makes.
    virtual void exit() = 0;
};

// The network thread's face, reached through IfApp::networkManager. Not
// counted. Callable from any thread; the plug-in calls it causes run on the
// network thread and are waited for. A plug-in may add or remove plug-ins
// from inside its own calls.
class IfNetworkManager : public IfUnknownInterface
{
public:
    using Base = IfUnknownInterface;
    static constexpr GUID IID = "{BDF5DD27-840D-423E-8CB4-91EB29108340}"_guid;

    // Appends the plug-in; while the thread runs it is initialised there at
    // once (and started when the plug-ins are connected).
    virtual void addPlugin(IfNetworkPlugin *plugin) = 0;
    // Removes its first occurrence; while the thread runs it is stopped (when
    // connected) and exited there. The plug-in is not deleted.
    virtual void removePlugin(IfNetworkPlugin *plugin) = 0;
};

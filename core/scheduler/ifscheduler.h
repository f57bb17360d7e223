#pragma once

// The scheduler's item types. The scheduler engine (a core plug-in behind the
// object "scheduler") keeps tasks made of events (any one triggers the task),
// conditions (all must hold) and actions. The core supplies the item types:
// the engine creates items through the item factory, learns of event changes
// through its observer and hands every item its configuration commands.
//
// None of these objects is counted: queryInterface adds no reference. Items
// and type factories are single-owner objects destroyed with deleteThis.

#include "core/app/ifunknown.h"

#include <QtCore/QString>
#include <QtXml/QDomNode>

class IfCmd;
class IfSettings;
class IfTaskScheduler;
class IfSchedulerEvent;
class IfSchedulerItemFactoryEx;

// The engine's side of an item, given at creation. Items hold it without a
// reference and never query it. Events call itemChanged on their task
// scheduler's thread after every change of isActive; actions never call it.
class IfSchedulerItemObserver : public IfUnknownInterface
{
public:
    using Base = IfUnknownInterface;
    static constexpr GUID IID = "{5698DB6A-9582-40AD-A0B8-FF1725E5794E}"_guid;

    virtual void itemChanged(IfSchedulerEvent *event) = 0;
};

// An event or condition of one task. Reading isActive and configure belong to
// the thread of the item's task scheduler, or to a time when no timer or
// notification of the item can run.
class IfSchedulerEvent : public IfUnknownDeleteable
{
public:
    using Base = IfUnknownDeleteable;
    static constexpr GUID IID = "{890E9BD6-59BC-4F14-B7DA-DFC975685573}"_guid;

    virtual QString name() = 0;
    // A sentence built from the configuration, or "(item not configured)".
    virtual QString description() = 0;
    virtual bool isActive() = 0;
    // Handles the type's Set or Get command and completes it; any other
    // command is left untouched.
    virtual void configure(IfCmd *command) = 0;
};

// An action of one task. Same threading rule as events.
class IfSchedulerAction : public IfUnknownDeleteable
{
public:
    using Base = IfUnknownDeleteable;
    static constexpr GUID IID = "{57D7E0AC-4830-4D90-A826-80B1379E03B4}"_guid;

    virtual QString name() = 0;
    virtual QString description() = 0;
    virtual void start() = 0;
    virtual void stop() = 0;
    // A one-shot use; no core action reads the argument.
    virtual void trigger(int arg) = 0;
    virtual void configure(IfCmd *command) = 0;
};

// Routes configuration commands to the task and item they address.
class IfSchedulerCmdDispatch : public IfUnknownDeleteable
{
public:
    using Base = IfUnknownDeleteable;
    static constexpr GUID IID = "{7FC0AD25-FAE3-4645-9121-0D9F008F32BE}"_guid;

    // True when the command is one this handler serves: taskName and itemName
    // then hold the first two fields of its request. The command is not
    // completed here; the item's configure does that.
    virtual bool dispatch(IfCmd *command, QString &taskName, QString &itemName) = 0;
};

// Makes the items of one event or condition type.
class IfSchedulerEventFactory : public IfSchedulerCmdDispatch
{
public:
    using Base = IfSchedulerCmdDispatch;
    static constexpr GUID IID = "{570EECD7-B7DD-4395-BB19-771AE9ACE984}"_guid;

    // Catalogue kinds, tested as bits by fillMenu.
    static constexpr int KindEvent = 1;
    static constexpr int KindCondition = 2;

    virtual QString icon() = 0;
    virtual QString text() = 0;
    virtual QString configName() = 0;
    virtual int kind() = 0;
    // Registers this factory as the handler of its configuration command ids.
    virtual void registerCommands(IfSchedulerItemFactoryEx *target) = 0;
    // A type whose flag is false is never listed.
    virtual bool flag() = 0;
    // A new item that belongs to the caller.
    virtual IfSchedulerEvent *create(IfSchedulerItemObserver *observer, IfSettings *settings,
                                     IfTaskScheduler *scheduler, const QString &name)
        = 0;
    virtual void unregisterCommands() = 0;
};

// Makes the items of one action type.
class IfSchedulerActionFactory : public IfSchedulerCmdDispatch
{
public:
    using Base = IfSchedulerCmdDispatch;
    static constexpr GUID IID = "{B97B274A-B487-4596-BE85-68867C3847C6}"_guid;

    // The kind fillMenu lists actions with.
    static constexpr int KindAction = 4;

    virtual QString icon() = 0;
    virtual QString text() = 0;
    virtual QString configName() = 0;
    virtual void registerCommands(IfSchedulerItemFactoryEx *target) = 0;
    virtual bool flag() = 0;
    virtual IfSchedulerAction *create(IfSchedulerItemObserver *observer, IfSettings *settings,
                                      IfTaskScheduler *scheduler, const QString &name)
        = 0;
    virtual void unregisterCommands() = 0;
};

// The catalogue of item types, reached through IfApp::schedulerItemFactory.
// Not counted; owned by the core application. Every operation is safe from
// any thread.
//
// Creation arguments of every item: the engine's observer; the item's own
// settings group (the item keeps one reference, reads its keys at creation
// and writes them on every accepted Set); the task scheduler its timers and
// notifications run on (never null); a name containing the type name.
class IfSchedulerItemFactory : public IfUnknownInterface
{
public:
    using Base = IfUnknownInterface;
    static constexpr GUID IID = "{76CAFA2F-8349-4500-BBDE-9976B5112607}"_guid;

    // False when the group key exists.
    virtual bool addGroup(const QString &key, const QString &title) = 0;
    // The factory passes to the catalogue on success. Refused (the factory
    // stays the caller's) for a taken type name, a null factory or a group
    // that was never added; an empty group registers the type unlisted.
    virtual bool registerEvent(const QString &group, const QString &typeName,
                               IfSchedulerEventFactory *factory)
        = 0;
    virtual bool registerAction(const QString &group, const QString &typeName,
                                IfSchedulerActionFactory *factory)
        = 0;
    // Appends to target the groups (all for an empty group) with their types
    // of `kind`: 1 events, 2 conditions, 4 actions. Answers whether target is
    // not null.
    virtual bool fillMenu(QDomNode target, const QString &group, int kind) = 0;
    // A new item of the type, or null for an unknown type name.
    virtual IfSchedulerAction *createAction(const QString &typeName,
                                            IfSchedulerItemObserver *observer, IfSettings *settings,
                                            IfTaskScheduler *scheduler, const QString &name)
        = 0;
    virtual IfSchedulerEvent *createEvent(const QString &typeName,
                                          IfSchedulerItemObserver *observer, IfSettings *settings,
                                          IfTaskScheduler *scheduler, const QString &name)
        = 0;
    // Finds the task and item a configuration command addresses; false for a
    // command no type serves.
    virtual bool dispatchCommand(IfCmd *command, QString &taskName, QString &itemName) = 0;
};

class IfSchedulerItemFactoryEx : public IfUnknownInterface
{
public:
    using Base = IfUnknownInterface;
    static constexpr GUID IID = "{9897DA09-83E2-4A10-A85E-11F97A00777A}"_guid;

    // False (nothing changed) when the command id already has a handler. The
    // handler is not owned by the catalogue.
    virtual bool registerCmdDispatch(const GUID &commandId, IfSchedulerCmdDispatch *handler) = 0;
};

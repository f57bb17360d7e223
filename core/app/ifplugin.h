#pragma once

#include "core/app/guid.h"
#include "core/app/ifunknown.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

class IfApp;

// A core plug-in: built in (added by the embedding program before the core
// starts) or a library in "coreplugins" exporting
//   extern "C" IfPlugin *pluginObject();
// Owned by the plug-in manager, which destroys it with deleteThis. Every
// operation is called on the core task-scheduler thread.
class IfPlugin : public IfUnknownDeleteable
{
public:
    using Base = IfUnknownDeleteable;
    static constexpr GUID IID = "{398207CA-47B6-40C2-B145-B0D0405EA152}"_guid;

    // The plug-in's key in the manager.
    virtual QString name() = 0;
    // `app` is kept without a reference; `folder` is the plug-ins folder.
    virtual bool init(IfApp *app, const QString &folder) = 0;
    virtual void start() = 0;
    // A connection profile was opened.
    virtual void load() = 0;
    // The connection profile is being closed.
    virtual void save() = 0;
    virtual void stop() = 0;
    // Releases what init created.
    virtual void exit() = 0;
};

// The signature of a library plug-in's entry point.
using PluginObjectFunction = IfPlugin *(*)();

// The holder of the core plug-ins, reached through IfApp::pluginManager.
//
// Lifetime: owned by the core application, not counted. Threading: the passes
// run on the core task-scheduler thread; the look-ups may be used from other
// threads between the start and the stop sequence, while the set is fixed.
class IfPluginManager : public IfUnknownInterface
{
public:
    using Base = IfUnknownInterface;
    static constexpr GUID IID = "{3586DA56-ABC0-4185-B16E-D79DED60042A}"_guid;

    // Registered names in text order.
    virtual QStringList pluginNames() = 0;
    // False (out untouched) when no plug-in has that name; otherwise the
    // plug-in's queryInterface.
    virtual bool queryPlugin(const QString &name, const GUID &iid, void **out) = 0;
    // Null when no plug-in has that name; no ownership passes.
    virtual IfPlugin *plugin(const QString &name) = 0;

    virtual ~IfPluginManager() = default;

    // Loads the library plug-ins of `folder` and initialises every plug-in.
    virtual void loadPlugins(const QString &folder) = 0;
    virtual void startPlugins() = 0;
    virtual void loadPluginSettings() = 0;
    virtual void savePluginSettings() = 0;
    virtual void stopPlugins() = 0;
    // Exits, deletes and unloads every plug-in.
    virtual void exitPlugins() = 0;
};

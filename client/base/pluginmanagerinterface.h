#pragma once

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>

class KivInterface;

// Registry of named plug-in objects of the client: GUI plug-ins loaded from
// the application directory and objects the client registers itself. The
// registry owns its objects (it becomes their toolkit parent). GUI thread only.
class PluginManagerInterface
{
public:
    virtual ~PluginManagerInterface() = default;

    virtual QList<QObject *> plugins() const = 0;
    // Registers the object under its object name.
    virtual bool addPlugin(QObject *object) = 0;
    // False for a null object, an empty name or a name already registered.
    virtual bool addPlugin(const QString &name, QObject *object) = 0;
    // Deletes the registered object; false when the name is not registered.
    virtual bool removePlugin(const QString &name) = 0;
    virtual QObject *object(const QString &name) const = 0;
    virtual bool isRegistered(const QString &name) const = 0;
};

// The interface of a GUI plug-in's root object. init receives the module
// directory and the application interface (kept without ownership); false
// refuses the plug-in. exit runs once before the object is deleted, in
// reverse loading order.
class KivPluginInterface
{
public:
    virtual ~KivPluginInterface() = default;

    virtual bool init(const QString &directory, KivInterface *application) = 0;
    virtual void exit() = 0;
};

#define PluginManagerInterface_iid "com.tesmo.Kiv.PluginManagerInterface/1.0"
#define KivPluginInterface_iid "com.tesmo.Kiv.KivPluginInterface/1.0"
Q_DECLARE_INTERFACE(PluginManagerInterface, PluginManagerInterface_iid)
Q_DECLARE_INTERFACE(KivPluginInterface, KivPluginInterface_iid)

#pragma once

#include "client/base/pluginmanagerinterface.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>

class KivInterface;

// Registry of the client's named plug-in objects: GUI plug-ins loaded from the
// module directory (toolkit plug-in libraries whose root object implements
// KivPluginInterface) and objects the client registers itself. The manager is
// the toolkit parent of every registered object. Library plug-ins stay loaded
// until the process ends; exitPlugins exits and deletes them in reverse
// loading order, then the other registered objects. GUI thread only.
class QPluginManager : public QObject, public PluginManagerInterface
{
    Q_OBJECT
    Q_INTERFACES(PluginManagerInterface)
    Q_CLASSINFO("ClassID", "{B0A02539-35AD-4de9-AA8E-5A8A3383F19F}")
    Q_CLASSINFO("InterfaceID", "{C13BB243-A4A6-4469-9098-D361AA26E568}")
    Q_CLASSINFO("EventsID", "{2025A062-2F44-4cb1-8EE2-50F0A7DD513E}")
    Q_CLASSINFO("ToSuperClass", "QPluginManager")

public:
    explicit QPluginManager(QObject *parent = nullptr);
    ~QPluginManager() override;

    // Initialises the objects registered so far, then loads every library
    // whose file name contains "plugin" from `directory`. Log lines go to
    // the application's log.
    void loadPlugins(const QString &directory, KivInterface *application);
    // Exits and deletes every registered object; the registry ends empty.
    void exitPlugins();

    QList<QObject *> plugins() const override;
    bool addPlugin(QObject *object) override;
    bool addPlugin(const QString &name, QObject *object) override;
    bool removePlugin(const QString &name) override;
    Q_INVOKABLE QObject *object(const QString &name) const override;
    Q_INVOKABLE bool isRegistered(const QString &name) const override;

private:
    void log(const QString &text, const QString &id);

    KivInterface *m_application = nullptr;
    // Entries go null when their object is deleted behind the registry's back.
    QHash<QString, QPointer<QObject>> m_registry;
    QList<QPointer<QObject>> m_loaded;
};

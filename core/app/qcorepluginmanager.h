#pragma once

#include "core/app/ifplugin.h"

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QStringList>

class QLibrary;

// Holds the core plug-ins: built-in ones added by the embedding program before
// the core starts, and library plug-ins found in the plug-ins folder at start.
// Owns the plug-in objects and the library handles.
//
// No lock: addPlugin runs before the core starts and every pass runs on the
// core task-scheduler thread; the look-ups may be used from other threads only
// while the set does not change (between the start and the stop sequence).
class QCorePluginManager final : public IfPluginManager
{
public:
    // `app` is kept without a reference; its log receives the manager's lines.
    explicit QCorePluginManager(IfApp *app);
    ~QCorePluginManager() override;
    QCorePluginManager(const QCorePluginManager &) = delete;
    QCorePluginManager &operator=(const QCorePluginManager &) = delete;

    bool queryInterface(const GUID &iid, void **out) override;

    // Registers a built-in plug-in; false (the caller keeps it) when null, when
    // the plug-ins were loaded already or when its name is taken.
    bool addPlugin(IfPlugin *plugin);

    QStringList pluginNames() override;
    bool queryPlugin(const QString &name, const GUID &iid, void **out) override;
    IfPlugin *plugin(const QString &name) override;

    void loadPlugins(const QString &folder) override;
    void startPlugins() override;
    void loadPluginSettings() override;
    void savePluginSettings() override;
    void stopPlugins() override;
    void exitPlugins() override;

    bool isLoaded() const { return m_loaded; }

private:
    void log(const QString &message, const QString &id);
    void loadLibrary(const QString &filePath, const QString &fileName);
    template <class Op>
    void forEach(bool reverse, Op op);

    bool m_loaded = false;
    IfApp *const m_app;
    QList<QLibrary *> m_libraries;
    QStringList m_names;
    QMap<QString, IfPlugin *> m_plugins;
};

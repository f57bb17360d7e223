/*
 * Registers named objects, loads plug-in libraries and later shuts both down. loadPlugins first
 * initialises what is already registered, then adds and initialises each accepted library object
 * and notes it in m_loaded. exitPlugins walks m_loaded backwards, then the rest of m_registry,
 * calling exit() before deletion. Both containers hold guarded pointers, so an object deleted
 * elsewhere reads as null.
 */
#include "client/app/qpluginmanager.h"

#include "client/base/apploginterface.h"
#include "client/base/kivinterface.h"

#include <QtCore/QDir>
#include <QtCore/QLibrary>
#include <QtCore/QPluginLoader>

QPluginManager::QPluginManager(QObject *parent) : QObject(parent) {}

QPluginManager::~QPluginManager() = default;

void QPluginManager::log(const QString &text, const QString &id)
{
    if (m_application) {
        if (AppLogInterface *appLog = m_application->log())
            appLog->write(text, id);
    }
}

void QPluginManager::loadPlugins(const QString &directory, KivInterface *application)
{
    m_application = application;

    // Objects the client registered before loading.
    const auto registered = m_registry;
    // Walks a copy, so an init() that adds or removes plug-ins cannot upset the loop. An object
    // whose init() fails here is logged but stays registered, unlike a library object below.
    for (auto it = registered.cbegin(); it != registered.cend(); ++it) {
        auto *plugin = qobject_cast<KivPluginInterface *>(it.value().data());
        if (plugin && !plugin->init(directory, m_application))
            log(QStringLiteral("Plugin init() returned false"), it.key());
        else
            log(QStringLiteral("Plugin was successfully loaded"), it.key());
    }

    if (directory.isEmpty())
        return;
    const QFileInfoList files = QDir(directory).entryInfoList(
        {QStringLiteral("*plugin*")}, QDir::Files, QDir::Name);
    for (const QFileInfo &file : files) {
        if (file.isSymLink() || !QLibrary::isLibrary(file.fileName()))
            continue;
        QPluginLoader loader(file.absoluteFilePath());
        QObject *instance = loader.instance();
        if (!instance)
            continue;
        const QString name = instance->objectName();
        // The name comes from the library's root object; an empty name or one already taken is
        // refused.
        if (!addPlugin(name, instance)) {
            log(QStringLiteral("Unable to add plugin"), name);
            loader.unload();
            continue;
        }
        auto *plugin = qobject_cast<KivPluginInterface *>(instance);
        if (plugin && !plugin->init(directory, m_application)) {
            log(QStringLiteral("Plugin init() returned false"), name);
            // Deletes the object while its code is still in memory; unloading the library has to
            // come after.
            removePlugin(name);
            loader.unload();
            continue;
        }
        log(QStringLiteral("Plugin was successfully loaded"), name);
        m_loaded.append(instance);
    }
}

void QPluginManager::exitPlugins()
{
    // Emptied before the first exit() call, so a plug-in that removes another one meanwhile does
    // not change the list being walked.
    const auto loaded = std::exchange(m_loaded, {});
    for (auto it = loaded.crbegin(); it != loaded.crend(); ++it) {
        QObject *object = it->data();
        if (!object)
            continue;
        const QString name = object->objectName();
        // Searched by object, since the registered name may differ from objectName(). The loop
        // must end after the erase, which invalidates the iterator.
        for (auto entry = m_registry.begin(); entry != m_registry.end(); ++entry) {
            if (entry.value() == object) {
                m_registry.erase(entry);
                break;
            }
        }
        if (auto *plugin = qobject_cast<KivPluginInterface *>(object)) {
            plugin->exit();
            log(QStringLiteral("Plugin exited"), name);
        }
        delete object;
    }

    // Then the objects the client registered, in reverse registry order.
    const auto remaining = std::exchange(m_registry, {});
    // A list allows walking backwards. QHash keeps no insertion order, so these objects do not
    // leave in the reverse order of their registration.
    QList<QPair<QString, QPointer<QObject>>> entries;
    for (auto it = remaining.cbegin(); it != remaining.cend(); ++it)
        entries.append({it.key(), it.value()});
    for (auto it = entries.crbegin(); it != entries.crend(); ++it) {
        QObject *object = it->second.data();
        if (!object)
            continue;
        if (auto *plugin = qobject_cast<KivPluginInterface *>(object)) {
            plugin->exit();
            log(QStringLiteral("Plugin exited"), it->first);
        }
        delete object;
    }
}

QList<QObject *> QPluginManager::plugins() const
{
    QList<QObject *> result;
    result.reserve(m_registry.size());
    for (const auto &object : m_registry)
        result.append(object.data());
    return result;
}

bool QPluginManager::addPlugin(QObject *object)
{
    return object && addPlugin(object->objectName(), object);
}

bool QPluginManager::addPlugin(const QString &name, QObject *object)
{
    // A name whose object was deleted elsewhere still counts as taken until removePlugin drops it,
    // although isRegistered already returns false for it.
    if (!object || name.isEmpty() || m_registry.contains(name))
        return false;
    m_registry.insert(name, object);
    object->setParent(this);
    return true;
}

bool QPluginManager::removePlugin(const QString &name)
{
    const auto it = m_registry.find(name);
    if (it == m_registry.end())
        return false;
    // Copied because the erase destroys the entry. The name is gone from the registry before the
    // object's destructor runs.
    const QPointer<QObject> object = it.value();
    m_registry.erase(it);
    if (object) {
        m_loaded.removeAll(object);
        delete object.data();
    }
    return true;
}

QObject *QPluginManager::object(const QString &name) const
{
    return m_registry.value(name).data();
}

bool QPluginManager::isRegistered(const QString &name) const
{
    return !m_registry.value(name).isNull();
}

/*
 * Collects plug-ins, either handed in directly or obtained from shared libraries in a folder, and
 * takes them through init, start, settings, stop and exit. Names are kept in the order of arrival:
 * the setting-up passes follow that order and the winding-down passes reverse it, so later
 * plug-ins finish before earlier ones. Plug-in pointers are not counted here; the manager deletes
 * the objects itself and unloads the libraries last, because the objects' code lives in them.
 * Loading closes the door to direct additions until the exit pass has emptied everything.
 */
#include "core/app/qcorepluginmanager.h"

#include "core/app/ifapp.h"
#include "core/app/ifapplog.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QLibrary>

#include <algorithm>

namespace {
// The symbol a library has to export under exactly this unmangled name; loadLibrary calls it to
// obtain the plug-in object.
const char *const EntryPoint = "pluginObject";
} // namespace

QCorePluginManager::QCorePluginManager(IfApp *app) : m_app(app) {}

// Normally exitPlugins has emptied everything. Plug-ins still held (added to
// a core that never started) are deleted here rather than leaked, before any
// library is unloaded.
QCorePluginManager::~QCorePluginManager()
{
    for (auto it = m_names.crbegin(); it != m_names.crend(); ++it) {
        if (auto *d = queryUncounted<IfUnknownDeleteable>(m_plugins.value(*it)))
            d->deleteThis();
    }
    for (QLibrary *library : std::as_const(m_libraries)) {
        if (library->isLoaded())
            library->unload();
        delete library;
    }
}

// Answers for two interfaces only and hands out the pointer without taking a reference. For other
// ids `out` is set to null.
bool QCorePluginManager::queryInterface(const GUID &iid, void **out)
{
    if (!out)
        return false;
    if (iid == IfPluginManager::IID || iid == IfUnknownInterface::IID) {
        *out = static_cast<IfPluginManager *>(this);
        return true;
    }
    *out = nullptr;
    return false;
}

// Without an application, or with one that has no log yet, the message is dropped.
void QCorePluginManager::log(const QString &message, const QString &id)
{
    if (IfAppLog *appLog = m_app ? m_app->log() : nullptr)
        appLog->write(message, id, QStringLiteral("Core"));
}

// On success the manager takes charge of deleting the plug-in; on false it remains the caller's.
// Additions are refused once loadPlugins has begun, since the init pass could already have gone
// by.
bool QCorePluginManager::addPlugin(IfPlugin *plugin)
{
    if (!plugin)
        return false;
    const QString name = plugin->name();
    if (m_loaded || m_plugins.contains(name))
        return false;
    m_plugins.insert(name, plugin);
    m_names.append(name);
    return true;
}

QStringList QCorePluginManager::pluginNames()
{
    return m_plugins.keys();
}

bool QCorePluginManager::queryPlugin(const QString &name, const GUID &iid, void **out)
{
    IfPlugin *p = m_plugins.value(name);
    return p ? p->queryInterface(iid, out) : false;
}

IfPlugin *QCorePluginManager::plugin(const QString &name)
{
    return m_plugins.value(name);
}

// Each failure path discards the library, and only a plug-in accepted under a new name is
// recorded. The library is then kept in m_libraries, as it must stay loaded for as long as the
// object exists.
void QCorePluginManager::loadLibrary(const QString &filePath, const QString &fileName)
{
    auto *library = new QLibrary(filePath);
    const auto entry = reinterpret_cast<PluginObjectFunction>(library->resolve(EntryPoint));
    auto discard = [library] {
        if (library->isLoaded())
            library->unload();
        delete library;
    };
    if (!entry) {
        discard();
        log(QStringLiteral("Unable to resolve function pluginObject()"), fileName);
        return;
    }
    IfPlugin *object = entry();
    if (!object) {
        discard();
        log(QStringLiteral("pluginObject() returned NULL"), fileName);
        return;
    }
    const QString name = object->name();
    if (m_plugins.contains(name)) {
        // The refused object is destroyed while its code is still loaded.
        object->deleteThis();
        discard();
        log(QStringLiteral("Plugin can't add plugin"), fileName);
        return;
    }
    m_names.append(name);
    m_plugins.insert(name, object);
    m_libraries.append(library);
    log(QStringLiteral("Plugin was successfully loaded"), fileName);
}

void QCorePluginManager::loadPlugins(const QString &folder)
{
    // Set before anything is loaded, so a plug-in calling addPlugin from its own init is refused
    // as well.
    m_loaded = true;

    if (!folder.isEmpty()) {
        // Sorting by file name fixes the load order, and with it the order of the later passes.
        // Symbolic links and files without a library suffix are skipped.
        const QFileInfoList entries = QDir(folder).entryInfoList(
            QStringList{QStringLiteral("*plugin*")}, QDir::Files, QDir::Name);
        for (const QFileInfo &entry : entries) {
            if (entry.isSymLink() || !QLibrary::isLibrary(entry.fileName()))
                continue;
            loadLibrary(entry.absoluteFilePath(), entry.fileName());
        }
    }

    // Init runs as a second pass, when all libraries are loaded, so a plug-in can already find the
    // others by name. Plug-ins added directly come first, having entered m_names earlier.
    const QStringList names = m_names;
    for (const QString &name : names) {
        IfPlugin *p = queryUncounted<IfPlugin>(m_plugins.value(name));
        if (!p) {
            log(QStringLiteral("Plugin no IfPlugin interface found"), name);
            continue;
        }
        // A plug-in whose init failed stays and takes part in every later pass.
        if (p->init(m_app, folder))
            log(QStringLiteral("Plugin was successfully loaded"), name);
        else
            log(QStringLiteral("Plugin could not be initialized"), name);
    }
}

template <class Op>
void QCorePluginManager::forEach(bool reverse, Op op)
{
    // Works on a copy, so reversing leaves m_names alone and a call that changes the list does not
    // disturb the loop. Names without an IfPlugin interface are passed over.
    QStringList names = m_names;
    if (reverse)
        std::reverse(names.begin(), names.end());
    for (const QString &name : std::as_const(names)) {
        if (IfPlugin *p = queryUncounted<IfPlugin>(m_plugins.value(name)))
            op(p);
    }
}

void QCorePluginManager::startPlugins()
{
    forEach(false, [](IfPlugin *p) { p->start(); });
}

void QCorePluginManager::loadPluginSettings()
{
    forEach(false, [](IfPlugin *p) { p->load(); });
}

void QCorePluginManager::savePluginSettings()
{
    // Saving runs in reverse, like stopping, whereas loading the settings runs forward.
    forEach(true, [](IfPlugin *p) { p->save(); });
}

void QCorePluginManager::stopPlugins()
{
    forEach(true, [](IfPlugin *p) { p->stop(); });
}

void QCorePluginManager::exitPlugins()
{
    QStringList reversed = m_names;
    std::reverse(reversed.begin(), reversed.end());

    // Every plug-in exits before any is deleted, and all are deleted before
    // any library is unloaded.
    for (const QString &name : std::as_const(reversed)) {
        log(QStringLiteral("Plugin exiting"), name);
        if (IfPlugin *p = queryUncounted<IfPlugin>(m_plugins.value(name))) {
            p->exit();
            log(QStringLiteral("Plugin exited"), name);
        }
    }
    for (const QString &name : std::as_const(reversed)) {
        log(QStringLiteral("Deleting plugin"), name);
        if (auto *d = queryUncounted<IfUnknownDeleteable>(m_plugins.value(name)))
            d->deleteThis();
    }
    // Cleared before the unloading, so no lookup can return a pointer to an object already
    // deleted.
    m_plugins.clear();
    m_names.clear();

    for (QLibrary *library : std::as_const(m_libraries)) {
        // The file name is read for the log while the QLibrary still exists.
        log(QStringLiteral("Unloading plugin"), library->fileName());
        if (library->isLoaded())
            library->unload();
        delete library;
    }
    m_libraries.clear();
    // Lets addPlugin accept plug-ins again for another round.
    m_loaded = false;
}

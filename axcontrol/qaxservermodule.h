#pragma once

#include "axcontrol/qaxclassfactory.h"
#include "axcontrol/qaxglobal.h"
#include "core/app/guid.h"

#include <QtCore/QList>
#include <QtCore/QString>

// What a control module offers: its name, its type library and application
// ids and its creatable classes.
struct QAxModuleInfo
{
    QString name; // "axkivviewer": the library is name + "Lib"
    QString version; // of the type library, "1.0"
    GUID typeLibraryId;
    GUID applicationId;
    QList<QAxClassEntry> classes;
};

// Defined once by the module (its one table of classes).
const QAxModuleInfo &axModuleInfo();

// The module-wide side of the component layer: the count of live module
// objects and server locks behind DllCanUnloadNow, the class objects behind
// DllGetClassObject, registration and the type library text.
//
// The counters are atomic and safe from any thread; the rest belongs to the
// host's GUI thread.
class KIV_AX_EXPORT QAxServerModule
{
public:
    // Registration file used when the environment names none
    // (KIV_AX_REGISTRY): "kiv/axregistry.ini" in the user's configuration
    // folder.
    static QString registryFileName();

    static void objectCreated();
    static void objectDestroyed();
    static int objectCount();
    static void lock();
    static void unlock();
    static int lockCount();
    // No live module object and no lock.
    static bool canUnloadNow();

    // A new class factory of the class `classId` as face `iid`.
    static int getClassObject(const QAxModuleInfo &info, const GUID &classId, const GUID &iid,
                              void **out);
    // Writes or removes the module's classes and type library in the
    // registration file; the module file is `modulePath`.
    static int registerServer(const QAxModuleInfo &info, const QString &modulePath);
    static int unregisterServer(const QAxModuleInfo &info);
    // The type library in interface-definition form.
    static QString idl(const QAxModuleInfo &info, const QString &version);
    static int dumpIdl(const QAxModuleInfo &info, const QString &fileName, const QString &version);

    // The file this module was loaded from.
    static QString modulePath();

private:
    QAxServerModule() = delete;
};

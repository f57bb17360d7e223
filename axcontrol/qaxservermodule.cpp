/*
 * Does the module-wide work for the control classes listed in a QAxModuleInfo: it hands out class
 * factories, writes and removes registration entries and produces the interface definition text.
 * These tasks read each class entry through a fresh QAxMetaDispatch, so the ids and names in the
 * text follow the same numbering that dispatch calls use. Apart from that, two atomic counters
 * hold the live objects and the server locks. Module objects raise and lower the first from their
 * constructors and destructors, and canUnloadNow reads both.
 */
#include "axcontrol/qaxservermodule.h"

#include "axcontrol/ifaxserver.h"
#include "axcontrol/qaxmetadispatch.h"
#include "core/app/qifptr.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QMetaMethod>
#include <QtCore/QMetaProperty>
#include <QtCore/QSaveFile>
#include <QtCore/QSettings>
#include <QtCore/QStandardPaths>
#include <QtCore/QTextStream>

#include <atomic>

#include <dlfcn.h>

namespace {

// The module's counters: objects alive and server locks (DllCanUnloadNow).
std::atomic<int> g_objects {0};
std::atomic<int> g_locks {0};

// The uuid attribute takes the bare form, while the registration keys use toString as it is,
// braces included.
QString guidText(const GUID &id)
{
    const QString text = id.toString();
    return text.mid(1, text.size() - 2); // without braces
}

// A type without a case of its own, such as QColor, falls to VARIANT. The mapping affects only the
// text; invoke converts arguments by their QMetaType and does not look here.
QString idlType(QMetaType type)
{
    switch (type.id()) {
    case QMetaType::UnknownType:
    case QMetaType::Void:
        return QStringLiteral("void");
    case QMetaType::Bool:
        return QStringLiteral("VARIANT_BOOL");
    case QMetaType::Int:
        return QStringLiteral("int");
    case QMetaType::UInt:
        return QStringLiteral("unsigned int");
    case QMetaType::LongLong:
        return QStringLiteral("hyper");
    case QMetaType::ULongLong:
        return QStringLiteral("unsigned hyper");
    case QMetaType::Double:
        return QStringLiteral("double");
    case QMetaType::QString:
        return QStringLiteral("BSTR");
    case QMetaType::QStringList:
        return QStringLiteral("SAFEARRAY(BSTR)");
    case QMetaType::QDateTime:
        return QStringLiteral("DATE");
    default:
        return QStringLiteral("VARIANT");
    }
}

QString parameterList(const QMetaMethod &method)
{
    QStringList parameters;
    const QList<QByteArray> names = method.parameterNames();
    for (int i = 0; i < method.parameterCount(); ++i) {
        // value(i) gives an empty array past the end of the list, so a missing name is covered as
        // well as an empty one. An unnamed int at index 1 comes out as "[in] int p_p1".
        const QString name = names.value(i).isEmpty() ? QStringLiteral("p%1").arg(i)
                                                      : QString::fromLatin1(names.at(i));
        parameters.append(QStringLiteral("[in] %1 p_%2")
                              .arg(idlType(method.parameterMetaType(i)), name));
    }
    return parameters.join(QStringLiteral(", "));
}

// Ids and names come from the table and types from the meta-object, joined by the member's
// absolute index. A class information id that is absent or malformed is printed as the null id and
// does not stop the output.
void writeClass(QTextStream &out, const QAxClassEntry &entry)
{
    const QAxMetaDispatch table(entry.metaObject);
    const QString name = table.exposedClassName();
    const QMetaObject *meta = entry.metaObject;

    out << "\t/************************************************************************\n"
        << "\t** Interface declaration for class " << name << "\n"
        << "\t************************************************************************/\n\n";
    out << "\t[\n\t\tuuid(" << guidText(table.classInfoId("InterfaceID")) << "),\n"
        << "\t\thelpstring(\"" << name << " Interface\")\n\t]\n"
        << "\tdispinterface I" << name << "\n\t{\n\tproperties:\n";
    // The member list holds both kinds, so it is gone through twice, once for each section of the
    // dispinterface.
    for (const auto &m : table.members()) {
        if (m.kind != QAxMetaDispatch::Kind::Property)
            continue;
        const QMetaProperty property = meta->property(m.index);
        out << "\t\t[id(" << m.dispId << ")" << (property.isWritable() ? "" : ", readonly")
            << "] " << idlType(property.metaType()) << " " << m.name << ";\n";
    }
    out << "\n\tmethods:\n";
    for (const auto &m : table.members()) {
        if (m.kind != QAxMetaDispatch::Kind::Method)
            continue;
        const QMetaMethod method = meta->method(m.index);
        out << "\t\t[id(" << m.dispId << ")] " << idlType(method.returnMetaType()) << " "
            << m.name << "(" << parameterList(method) << ");\n";
    }
    out << "\t};\n\n";

    out << "\t[\n\t\tuuid(" << guidText(table.classInfoId("EventsID")) << "),\n"
        << "\t\thelpstring(\"" << name << " Events Interface\")\n\t]\n"
        << "\tdispinterface I" << name << "Events\n\t{\n\tproperties:\n\tmethods:\n";
    for (const auto &e : table.events()) {
        const QMetaMethod signal = meta->method(e.index);
        out << "\t\t[id(" << e.dispId << ")] void " << e.name << "(" << parameterList(signal)
            << ");\n";
    }
    out << "\t};\n\n";

    // The coclass comes last because it refers to both dispinterfaces by name; the names built
    // here must match the ones written above.
    out << "\t[\n\t\thelpstring(\"" << name << " Class\"),\n"
        << "\t\tuuid(" << guidText(table.classInfoId("ClassID")) << "),\n"
        << "\t\tcontrol\n\t]\n"
        << "\tcoclass " << name << "\n\t{\n"
        << "\t\t[default] dispinterface I" << name << ";\n"
        << "\t\t[default, source] dispinterface I" << name << "Events;\n\t};\n";
}

} // namespace

// The variable is read anew on each call, so registering and unregistering must run with the same
// setting to work on the same file.
QString QAxServerModule::registryFileName()
{
    const QString configured = qEnvironmentVariable("KIV_AX_REGISTRY");
    if (!configured.isEmpty())
        return configured;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/kiv/axregistry.ini");
}

void QAxServerModule::objectCreated()
{
    g_objects.fetch_add(1);
}

void QAxServerModule::objectDestroyed()
{
    g_objects.fetch_sub(1);
}

int QAxServerModule::objectCount()
{
    return g_objects.load();
}

void QAxServerModule::lock()
{
    g_locks.fetch_add(1);
}

void QAxServerModule::unlock()
{
    // An unlock without a lock is ignored rather than unbalancing the count.
    int locks = g_locks.load();
    // A failed exchange reloads locks with the current count, and the loop tests it against zero
    // again. If two threads unlock a count of 1, one brings it to 0 and the other then sees 0 and
    // stops.
    while (locks > 0 && !g_locks.compare_exchange_weak(locks, locks - 1)) {
    }
}

int QAxServerModule::lockCount()
{
    return g_locks.load();
}

// Either count alone keeps the module loaded: a lock does so with no object alive, and a factory
// still held by a host does so with no lock.
bool QAxServerModule::canUnloadNow()
{
    return g_objects.load() == 0 && g_locks.load() == 0;
}

int QAxServerModule::getClassObject(const QAxModuleInfo &info, const GUID &classId,
                                    const GUID &iid, void **out)
{
    if (!out)
        return QAxResult::Pointer;
    *out = nullptr;
    for (const QAxClassEntry &entry : info.classes) {
        // The first entry with the id wins; the table is a temporary, built just to parse the
        // class information.
        if (QAxMetaDispatch(entry.metaObject).classInfoId("ClassID") != classId)
            continue;
        // The holder gives up its reference on return, so a refused face destroys the factory at
        // once, while a granted one lives on through the reference the query added.
        QIfPtr<QAxClassFactory> factory(new QAxClassFactory(entry));
        return factory->queryInterface(iid, out) ? QAxResult::Ok : QAxResult::NoInterface;
    }
    return QAxResult::ClassNotAvailable;
}

int QAxServerModule::registerServer(const QAxModuleInfo &info, const QString &modulePath)
{
    const QString fileName = registryFileName();
    // On a first registration the folder may not exist yet. mkpath creates missing parents and
    // also succeeds when the folder is already there.
    if (!QDir().mkpath(QFileInfo(fileName).absolutePath()))
        return QAxResult::Fail;
    QSettings registry(fileName, QSettings::IniFormat);
    const QString library = QStringLiteral("TypeLib/") + info.typeLibraryId.toString();
    registry.setValue(library + QStringLiteral("/name"), info.name + QStringLiteral("Lib"));
    registry.setValue(library + QStringLiteral("/description"),
                      QStringLiteral("%1 %2 Type Library").arg(info.name, info.version));
    registry.setValue(library + QStringLiteral("/version"), info.version);
    registry.setValue(library + QStringLiteral("/module"), modulePath);
    registry.setValue(QStringLiteral("AppID/") + info.applicationId.toString()
                          + QStringLiteral("/module"),
                      modulePath);
    for (const QAxClassEntry &entry : info.classes) {
        const QAxMetaDispatch table(entry.metaObject);
        // Each class keeps its settings below one key made from its id, so unregisterServer can
        // drop them with a single remove. A setting added below this key is removed along with the
        // rest.
        const QString key = QStringLiteral("CLSID/") + table.classInfoId("ClassID").toString();
        registry.setValue(key + QStringLiteral("/name"),
                          table.exposedClassName() + QStringLiteral(" Class"));
        registry.setValue(key + QStringLiteral("/module"), modulePath);
        registry.setValue(key + QStringLiteral("/typeLibrary"), info.typeLibraryId.toString());
        registry.setValue(key + QStringLiteral("/application"), info.applicationId.toString());
        registry.setValue(key + QStringLiteral("/interface"),
                          table.classInfoId("InterfaceID").toString());
        registry.setValue(key + QStringLiteral("/events"), table.classInfoId("EventsID").toString());
        registry.setValue(key + QStringLiteral("/control"), true);
    }
    // QSettings holds changes in memory for a while; sync forces them into the file, so that the
    // status read next covers the write.
    registry.sync();
    return registry.status() == QSettings::NoError ? QAxResult::Ok : QAxResult::Fail;
}

int QAxServerModule::unregisterServer(const QAxModuleInfo &info)
{
    const QString fileName = registryFileName();
    // Without a file there is nothing to remove, which counts as success. Removing a key that is
    // absent is harmless too, so unregistering can be repeated.
    if (!QFile::exists(fileName))
        return QAxResult::Ok;
    QSettings registry(fileName, QSettings::IniFormat);
    registry.remove(QStringLiteral("TypeLib/") + info.typeLibraryId.toString());
    registry.remove(QStringLiteral("AppID/") + info.applicationId.toString());
    for (const QAxClassEntry &entry : info.classes) {
        const QAxMetaDispatch table(entry.metaObject);
        registry.remove(QStringLiteral("CLSID/") + table.classInfoId("ClassID").toString());
    }
    registry.sync();
    return registry.status() == QSettings::NoError ? QAxResult::Ok : QAxResult::Fail;
}

QString QAxServerModule::idl(const QAxModuleInfo &info, const QString &version)
{
    // The override reaches only this text: with info.version "1.0" and version "2.3" it prints
    // version(2.3), while registerServer still records 1.0.
    const QString v = version.isEmpty() ? info.version : version;
    QString text;
    QTextStream out(&text);
    out << "/****************************************************************************\n"
        << "** Interface definition of the control module \"" << info.name << "\"\n"
        << "****************************************************************************/\n\n"
        << "import \"ocidl.idl\";\n#include <olectl.h>\n\n";
    out << "[\n\tuuid(" << guidText(info.typeLibraryId) << "),\n"
        << "\tversion(" << v << "),\n"
        << "\thelpstring(\"" << info.name << " " << v << " Type Library\")\n]\n"
        << "library " << info.name << "Lib\n{\n"
        << "\timportlib(\"stdole32.tlb\");\n\timportlib(\"stdole2.tlb\");\n\n";
    for (const QAxClassEntry &entry : info.classes)
        writeClass(out, entry);
    out << "};\n";
    out.flush();
    return text;
}

int QAxServerModule::dumpIdl(const QAxModuleInfo &info, const QString &fileName,
                             const QString &version)
{
    if (fileName.isEmpty())
        return QAxResult::InvalidArgument;
    // QSaveFile writes to a temporary file and puts it in place on commit, so a failed dump leaves
    // an existing file as it was. An earlier write error makes commit return false, which is why
    // the result of write is not tested.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return QAxResult::Fail;
    file.write(idl(info, version).toUtf8());
    return file.commit() ? QAxResult::Ok : QAxResult::Fail;
}

QString QAxServerModule::modulePath()
{
    Dl_info dl {};
    // dladdr finds the loaded file that contains this function's own address, which gives the
    // module and not the program that loaded it. It returns 0 on failure, and the caller then gets
    // an empty string. The name may be relative, so it is made absolute against the current
    // folder.
    if (!dladdr(reinterpret_cast<void *>(&QAxServerModule::modulePath), &dl) || !dl.dli_fname)
        return {};
    return QFileInfo(QString::fromLocal8Bit(dl.dli_fname)).absoluteFilePath();
}

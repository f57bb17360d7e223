/*
 * Exports the control module's C functions, each a short step into QAxServerModule. The class
 * factory, registration and type library work from the one description in axModuleInfo. That
 * description pairs the viewer's meta-object with createViewer.
 */
#include "axcontrol/axentrypoints.h"

#include "axcontrol/axkivviewer.h"
#include "axcontrol/ifaxserver.h"
#include "axcontrol/qaxservermodule.h"

namespace {

QWidget *createViewer()
{
    // The factory makes the control with no parent widget.
    return new AxKIVViewer(nullptr);
}

} // namespace

const QAxModuleInfo &axModuleInfo()
{
    // Built on the first call and shared afterwards, so the returned reference stays valid for
    // later callers.
    static const QAxModuleInfo info {
        QStringLiteral("axkivviewer"),
        QStringLiteral("1.0"),
        "{C6CBA9EC-BC4A-48ce-B82D-B27D64423920}"_guid,
        "{2E4D4EB5-68AD-4192-BEC2-2063A51B382D}"_guid,
        {QAxClassEntry {&AxKIVViewer::staticMetaObject, &createViewer}},
    };
    return info;
}

extern "C" {

int DllGetClassObject(const GUID *classId, const GUID *iid, void **out)
{
    // Cleared before the ids are checked, so a caller that passes a null id still finds null in
    // *out.
    if (!out)
        return QAxResult::Pointer;
    *out = nullptr;
    if (!classId || !iid)
        return QAxResult::InvalidArgument;
    return QAxServerModule::getClassObject(axModuleInfo(), *classId, *iid, out);
}

int DllCanUnloadNow()
{
    return QAxServerModule::canUnloadNow() ? QAxResult::Ok : QAxResult::False;
}

int DllRegisterServer()
{
    return QAxServerModule::registerServer(axModuleInfo(), QAxServerModule::modulePath());
}

int DllUnregisterServer()
{
    return QAxServerModule::unregisterServer(axModuleInfo());
}

int DumpIDL(const char *fileName, const char *version)
{
    if (!fileName)
        return QAxResult::InvalidArgument;
    return QAxServerModule::dumpIdl(axModuleInfo(), QString::fromLocal8Bit(fileName),
                                    version ? QString::fromLatin1(version) : QString());
}

} // extern "C"

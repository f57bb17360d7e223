#pragma once

#include "axcontrol/qaxglobal.h"
#include "core/app/guid.h"

// The entry points of the control module, resolved by a host with
// QLibrary::resolve (their types are in ifaxserver.h). All return result
// codes of QAxResult.
extern "C" {
// A class factory of `classId` as face `iid` (normally IfAxClassFactory).
KIV_AX_EXPORT int DllGetClassObject(const GUID *classId, const GUID *iid, void **out);
// Ok when no object of the module lives and no lock is held, else False.
KIV_AX_EXPORT int DllCanUnloadNow();
// Writes or removes the module's classes and type library in the
// registration file (QAxServerModule::registryFileName).
KIV_AX_EXPORT int DllRegisterServer();
KIV_AX_EXPORT int DllUnregisterServer();
// Writes the type library in interface-definition form to `fileName`;
// `version` may be null or empty for the module's own.
KIV_AX_EXPORT int DumpIDL(const char *fileName, const char *version);
}

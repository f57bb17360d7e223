#pragma once

#include "core/app/ifunknown.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariant>

class QWidget;

// The component model by which a host program drives an embeddable control
// in-process: the module hands out a class factory per creatable class
// (DllGetClassObject), the factory creates control objects, and a control
// object is reached by name through its dispatch face, raises its events
// through connection points and shows itself through its widget face.
//
// Every face is a counted interface (IfUnknownObject): a pointer delivered
// through an out-parameter carries one reference for the receiver.
// Threading: everything here belongs to the host's GUI thread, the thread
// that created the control; sinks are called on it.

// Result codes of the layer (32-bit, negative on failure).
namespace QAxResult {
constexpr int Ok = 0;
constexpr int False = 1;
constexpr int NotImplemented = int(0x80004001u);
constexpr int NoInterface = int(0x80004002u);
constexpr int Pointer = int(0x80004003u);
constexpr int Fail = int(0x80004005u);
constexpr int InvalidArgument = int(0x80070057u);
constexpr int OutOfMemory = int(0x8007000Eu);
constexpr int UnknownName = int(0x80020006u);
constexpr int MemberNotFound = int(0x80020003u);
constexpr int TypeMismatch = int(0x80020005u);
constexpr int BadParameterCount = int(0x8002000Eu);
constexpr int NoAggregation = int(0x80040110u);
constexpr int ClassNotAvailable = int(0x80040111u);
constexpr int NoConnection = int(0x80040200u);
constexpr int CannotConnect = int(0x80040202u);
constexpr int ConnectionLimit = int(0x80040201u);

constexpr bool succeeded(int result) { return result >= 0; }
} // namespace QAxResult

// Creates objects of one class. Counted; a module object as long as it lives
// (DllCanUnloadNow answers False meanwhile).
class IfAxClassFactory : public IfUnknownObject
{
public:
    static constexpr GUID IID = "{45446D8A-58AF-491D-AA24-1EA5AF280958}"_guid;
    using Base = IfUnknownObject;

    // Creates one object and writes its face `iid` into *out with one
    // reference. `outer` asks for aggregation, which no class here offers
    // (NoAggregation).
    virtual int createInstance(IfUnknownObject *outer, const GUID &iid, void **out) = 0;
    // Locks the module in memory (true) or drops one such lock (false).
    virtual int lockServer(bool lock) = 0;
};

// Late-bound access to a control's methods and properties by name.
//
// Dispatch ids: the properties of the interface are numbered from 1 in their
// declared order, the methods follow them; the events of the events interface
// are numbered from 1 on their own.
class IfAxDispatch : public IfUnknownObject
{
public:
    static constexpr GUID IID = "{21690B70-9D90-4010-B31E-03CF2BFD5DBF}"_guid;
    using Base = IfUnknownObject;

    // Invoke flags; a property is read with PropertyGet and written with
    // PropertyPut, a method called with Method.
    static constexpr int Method = 1;
    static constexpr int PropertyGet = 2;
    static constexpr int PropertyPut = 4;

    // The id of a method (plain name, or full signature to pick an overload)
    // or a property, case-sensitive; -1 when the interface has no such member.
    virtual int idOfName(const QString &name) = 0;
    // The plain name of a member; empty for an unknown id.
    virtual QString nameOfId(int dispId) = 0;
    // Names of the interface's members in id order.
    virtual QStringList memberNames() = 0;
    // Calls a method or reads or writes a property. The arguments are
    // converted to the declared parameter types; *result (may be null) gets
    // a method's return value or a property's value. UnknownName for an
    // unknown id, BadParameterCount or TypeMismatch for unfit arguments.
    virtual int invoke(int dispId, int flags, const QVariantList &arguments, QVariant *result) = 0;
};

// A sink of the events interface of a control: answers this interface.
class IfAxEventSink : public IfUnknownObject
{
public:
    static constexpr GUID IID = "{F2C6D221-8D4B-42F1-AED0-179917BD3DAF}"_guid;
    using Base = IfUnknownObject;

    // One event: its id in the events interface, its name and its arguments.
    virtual void event(int dispId, const QString &name, const QVariantList &arguments) = 0;
};

// A sink of property requests and changes; its connection point is found
// under this interface's id.
class IfAxPropertyNotifySink : public IfUnknownObject
{
public:
    static constexpr GUID IID = "{8EA9E5F0-87F1-45F1-BBC1-670D630167A3}"_guid;
    using Base = IfUnknownObject;

    // The control asks whether the property may change: Ok allows it, False
    // refuses it.
    virtual int requestEdit(int dispId) = 0;
    // The property has changed.
    virtual void changed(int dispId) = 0;
};

// One outgoing interface of a control and the sinks connected to it.
class IfAxConnectionPoint : public IfUnknownObject
{
public:
    static constexpr GUID IID = "{ACE2489C-5ECE-4F67-9E09-A559AED80520}"_guid;
    using Base = IfUnknownObject;

    virtual GUID connectionInterface() = 0;
    // Connects a sink, which must answer the sink interface of this point
    // (CannotConnect otherwise); the point holds one reference to it and
    // writes a cookie (never 0) for unadvise.
    virtual int advise(IfUnknownObject *sink, quint32 *cookie) = 0;
    // Disconnects the sink of that cookie; NoConnection when unknown.
    virtual int unadvise(quint32 cookie) = 0;
};

class IfAxConnectionPointContainer : public IfUnknownObject
{
public:
    static constexpr GUID IID = "{3A23C9FE-CEEB-4470-BADC-2D23D5C16086}"_guid;
    using Base = IfUnknownObject;

    // The control's events interface id (its "EventsID") or
    // IfAxPropertyNotifySink::IID; NoConnection for any other id.
    virtual int findConnectionPoint(const GUID &iid, IfAxConnectionPoint **out) = 0;
    virtual QList<GUID> connectionInterfaces() = 0;
};

// The control's window, for the host to embed. The host may reparent and
// resize the widget; the object deletes it when its last reference goes
// (unless the host deleted it first).
class IfAxWidget : public IfUnknownObject
{
public:
    static constexpr GUID IID = "{79981C5A-9364-4652-B65B-F8B195A5283B}"_guid;
    using Base = IfUnknownObject;

    virtual QWidget *widget() = 0;
    // The class's identifiers as the meta-object states them.
    virtual GUID classId() = 0;
    virtual GUID interfaceId() = 0;
    virtual GUID eventsId() = 0;
};

// The entry points a control module exports (C linkage, default visibility).
extern "C" {
using QAxGetClassObjectFunction = int (*)(const GUID *classId, const GUID *iid, void **out);
using QAxCanUnloadNowFunction = int (*)();
using QAxRegisterServerFunction = int (*)();
using QAxUnregisterServerFunction = int (*)();
using QAxDumpIdlFunction = int (*)(const char *fileName, const char *version);
}

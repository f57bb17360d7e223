#pragma once

// Messages and commands: everything one part of the system asks of another.
// A message is one-way and carries one data record; a command carries a request
// and a response record and ends exactly once with a result code. The GUID of
// an item's concrete interface is its type everywhere (wire, IO manager, routing).
//
// Lifetime: items are counted (IfUnknownObject); the allocator hands out a new
// item with one reference for the caller.
// Threading: reference count and result code are atomic and safe from any
// thread. Context, peer address, handler and records carry no lock: whoever
// holds the item at a stage fills them before handing it on.

#include "core/app/guid.h"
#include "core/app/ifmsgbase.h"
#include "core/app/ifunknown.h"

#include <QtCore/QString>

class IfNotify;
class QMsgBinaryReader;
class QMsgBinaryWriter;
class QMsgXmlReader;
class QMsgXmlWriter;

// Result codes of a command. Codes 4 and above are conventions of the callers:
// fail stores whatever code it is given.
namespace QCmdResult {
enum : int {
    Pending = 0,
    Succeeded = 1,
    Failed = 2,
    Cancelled = 3,
    PermissionDenied = 4,
    InvalidArgument = 5,
    Timeout = 6,
    UnrecognizedCommand = 7,
    SocketError = 8,
    NotSupported = 9,
    NoDestination = 10,
};
} // namespace QCmdResult

// A handler that a message may carry; process passes its arguments on to it.
class IfMsgHandler : public IfUnknownObject
{
public:
    using Base = IfUnknownObject;
    static constexpr GUID IID = "{3E70441F-FBD5-4497-84EC-85F905BE6DCF}"_guid;

    virtual bool handle(int a, int b, IfMsgBase *item, IfMsgBase **out) = 0;
};

// A one-way message with one data record.
class IfMsg : public IfMsgBase
{
public:
    using Base = IfMsgBase;
    static constexpr GUID IID = "{59D8E8BA-044E-41FB-93D7-7C3A1FF94CCC}"_guid;

    // Holds the handler with a reference; null removes it.
    virtual void setHandler(IfMsgHandler *handler) = 0;
    // With a handler: its handle(a, b, item, out). Without one: false when out
    // is null, else *out = item with one new reference and true.
    virtual bool process(int a, int b, IfMsgBase *item, IfMsgBase **out) = 0;
    // Exact size of the binary form of the data record; -1 when it would not
    // fit a 32-bit length.
    virtual int binarySize() const = 0;
    virtual void writeXml(QMsgXmlWriter &writer) const = 0;
    virtual bool writeBinary(QMsgBinaryWriter &writer) const = 0;
    virtual bool readXml(QMsgXmlReader &reader) = 0;
    virtual bool readBinary(QMsgBinaryReader &reader) = 0;
    // The data record, read and written in place.
    virtual void *data() = 0;
};

class IfCmdBase : public IfMsgBase
{
public:
    using Base = IfMsgBase;
    static constexpr GUID IID = "{EB59ED85-8E0D-4CF6-8673-BD375E851F90}"_guid;
};

// A command: a request that ends exactly once with a result code (QCmdResult)
// and, on success, a response.
class IfCmd : public IfCmdBase
{
public:
    using Base = IfCmdBase;
    static constexpr GUID IID = "{0CDC5A70-0959-4BB3-A7D6-05E476E543A6}"_guid;

    // The command's own notifier, fired on the change of the result code; no
    // new reference. Observers read the new state from the command.
    virtual IfNotify *notifier() = 0;
    virtual int resultCode() const = 0;
    virtual bool isFinished() const = 0;
    virtual bool isSucceeded() const = 0;

    // Sizes as IfMsg::binarySize, for the request and the response record.
    virtual int requestBinarySize() const = 0;
    virtual void writeRequestXml(QMsgXmlWriter &writer) const = 0;
    virtual bool writeRequestBinary(QMsgBinaryWriter &writer) const = 0;
    virtual bool readRequestXml(QMsgXmlReader &reader) = 0;
    virtual bool readRequestBinary(QMsgBinaryReader &reader) = 0;

    virtual int responseBinarySize() const = 0;
    virtual void writeResponseXml(QMsgXmlWriter &writer) const = 0;
    virtual bool writeResponseBinary(QMsgBinaryWriter &writer) const = 0;
    virtual bool readResponseXml(QMsgXmlReader &reader) = 0;
    virtual bool readResponseBinary(QMsgBinaryReader &reader) = 0;

    // The records, read and written in place.
    virtual void *request() = 0;
    virtual void *response() = 0;
};

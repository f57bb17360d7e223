#pragma once

// A stand-in for the central-server recorder controller plug-in
// ("DvrController") and its commands: every command the client posts is
// recorded with its request fields and completed at once with the outcome
// the test chose.

#include "client/base/ifdvrcontrollertree.h"
#include "client/config/qcentraldvrcommands.h"
#include "core/app/qifptr.h"
#include "core/app/qiomanager.h"
#include "core/app/qnotify.h"
#include "core/messaging/qcmd.h"
#include "core/messaging/qioallocator.h"
#include "core/messaging/qmsg.h"
#include "core/objects/ifobjectproxy.h"
#include "tests/client/layouts/layoutviewfakes.h"

#include <QtCore/QHash>
#include <QtCore/QStringList>

#include <functional>

namespace centralfake {

// The fields of a record in wire order, nested records flattened, each as
// "<kind>:<value>" (s string, i 32-bit, l 64-bit, b boolean).
QStringList recordFields(const QMsgRecordDesc &desc, const void *record);

// A command of the plug-in: the interface's records, registered under `Name`.
template<class Request, class Response, class IfX, const char *Name>
class Command : public QCmd<Request, Response, IfX>
{
public:
    static constexpr GUID IID = IfX::IID;
    static constexpr const char *TypeName = Name;
    const char *typeName() const override { return Name; }
};

// The recorder-change message of the plug-in.
class DvrChangedMessage : public QMsg<QCentralDvrChangedData, IfCentralDvrChanged>
{
public:
    const char *typeName() const override { return "CentralDvrChanged"; }
};

// Registers every central-server command of the plug-in with `io`; the ids
// listed in `except` are left out.
void registerCommands(QIoManager &io, const QList<GUID> &except = {});

// One posted command: its type and its request fields.
struct Posted
{
    GUID iid;
    QString typeName;
    QStringList fields;
    QIfPtr<IfCmd> command;
};

// The recorder controller of the central-server plug-in: records its posted
// commands and answers them as set here.
class DvrController : public layoutview::FakeDvrController
{
public:
    // Whether postCommand takes commands, and how taken ones end.
    bool accepts = true;
    int resultCode = QCmdResult::Succeeded;
    // The configure response on success.
    QString configuredId = QStringLiteral("tarn.server");
    QString configuredTag = QStringLiteral("<device/>");
    QNotify changes;
    QList<Posted> posted;

    bool singleAccountMode(QWidget *) override { return directMode; }
    bool postCommand(IfCmd *command) override;
    IfNotify *changeNotifier() override { return &changes; }
};

// The events server of the core ("object.events.server..centralServer"):
// answers the two wizard commands with the values set here, or fails them.
class EventsServer : public QUnknownObject<IfObjectProxy>
{
public:
    bool succeeds = true;
    qint32 port = 7000;
    QString password = QStringLiteral("cs-secret");
    QString wanAddress = QStringLiteral("cs.example.org");
    QStringList received; // type names

    bool isConnected() override { return true; }
    IfNotify *connectionNotify() override { return nullptr; }
    void sendCommand(IfMsgBase *item) override;
    IfNotify *messageNotify() override { return nullptr; }
};

} // namespace centralfake

/*
 * Plays the central server's side for tests: it registers the command types with an I/O manager
 * and answers the commands posted or sent to it. The controller stores each command it accepts,
 * with its request flattened to strings, while the events server notes the type name and fills in
 * server details. Both complete or fail a command before they return, so a test can look at the
 * outcome straight after the call. What they answer is steered by their members, which a test sets
 * beforehand.
 */
#include "centralfakes.h"

namespace centralfake {

namespace {

// These are named arrays because a string literal cannot itself be a template argument, and the
// command aliases below take their type name as one.
inline constexpr char AddDvrName[] = "CentralAddDvr";
inline constexpr char AddGroupName[] = "CentralAddGroup";
inline constexpr char ConfigureDvrName[] = "CentralConfigureDvr";
inline constexpr char DelDvrName[] = "CentralDelDvr";
inline constexpr char DelGroupName[] = "CentralDelGroup";
inline constexpr char UpdateDvrName[] = "CentralUpdateDvr";
inline constexpr char RenameGroupName[] = "CentralRenameGroup";
inline constexpr char MoveElementName[] = "CentralMoveElement";
inline constexpr char GetServerInfoName[] = "CentralGetServerInfo";
inline constexpr char GetWanAddressName[] = "CentralGetWanAddress";

using AddDvr = Command<QCentralAddDvrRequest, QCentralEmptyRecord, IfCentralAddDvr, AddDvrName>;
using AddGroup =
    Command<QCentralAddGroupRequest, QCentralEmptyRecord, IfCentralAddGroup, AddGroupName>;
using ConfigureDvr = Command<QCentralConfigureDvrRequest, QCentralConfigureDvrResponse,
                             IfCentralConfigureDvr, ConfigureDvrName>;
using DelDvr = Command<QCentralDelDvrRequest, QCentralEmptyRecord, IfCentralDelDvr, DelDvrName>;
using DelGroup =
    Command<QCentralDelGroupRequest, QCentralEmptyRecord, IfCentralDelGroup, DelGroupName>;
using UpdateDvr = Command<QDvrUpdateData, QCentralEmptyRecord, IfCentralUpdateDvr, UpdateDvrName>;
using RenameGroup = Command<QCentralRenameGroupRequest, QCentralEmptyRecord,
                            IfCentralRenameGroup, RenameGroupName>;
using MoveElement = Command<QCentralMoveElementRequest, QCentralEmptyRecord,
                            IfCentralMoveElement, MoveElementName>;
using GetServerInfo = Command<QCentralEmptyRecord, QCentralGetServerInfoResponse,
                              IfCentralGetServerInfo, GetServerInfoName>;
using GetWanAddress = Command<QCentralEmptyRecord, QCentralGetWanAddressResponse,
                              IfCentralGetWanAddress, GetWanAddressName>;

// Listing a type's interface id in except leaves it unregistered, so a caller can set up a manager
// that lacks chosen commands.
template<class T> void registerUnless(QIoManager &io, const QList<GUID> &except)
{
    if (!except.contains(T::IID))
        qRegisterIoType<T>(&io);
}

// The request layout of each command the controller takes.
const QMsgRecordDesc *requestDesc(const GUID &iid)
{
    if (iid == IfCentralAddDvr::IID)
        return &QCentralAddDvrRequest::recordDesc();
    if (iid == IfCentralAddGroup::IID)
        return &QCentralAddGroupRequest::recordDesc();
    if (iid == IfCentralConfigureDvr::IID)
        return &QCentralConfigureDvrRequest::recordDesc();
    if (iid == IfCentralDelDvr::IID)
        return &QCentralDelDvrRequest::recordDesc();
    if (iid == IfCentralDelGroup::IID)
        return &QCentralDelGroupRequest::recordDesc();
    if (iid == IfCentralUpdateDvr::IID)
        return &QDvrUpdateData::recordDesc();
    if (iid == IfCentralRenameGroup::IID)
        return &QCentralRenameGroupRequest::recordDesc();
    if (iid == IfCentralMoveElement::IID)
        return &QCentralMoveElementRequest::recordDesc();
    // For an id without a layout here, postCommand still records the command, but with an empty
    // field list.
    return nullptr;
}

// Appends the values in descriptor order, each with a letter for its kind: an Int32 of 7 becomes
// "i:7", a true Bool "b:1", the text Gate "s:Gate". Strings already in the list stay, which is
// what lets nested records add to the same one.
void appendFields(const QMsgRecordDesc &desc, const void *record, QStringList &out)
{
    // The cast is there for the address lookup, which is handed a non-const pointer; the record is
    // only read here.
    void *base = const_cast<void *>(record);
    for (int i = 0; i < desc.fieldCount; ++i) {
        const QMsgFieldDesc &field = desc.fields[i];
        const void *value = field.address(base);
        switch (field.type.kind) {
        case QMsgFieldKind::Int32:
            out.append(QStringLiteral("i:%1").arg(*static_cast<const qint32 *>(value)));
            break;
        case QMsgFieldKind::Int64:
            out.append(QStringLiteral("l:%1").arg(*static_cast<const qint64 *>(value)));
            break;
        case QMsgFieldKind::Bool:
            out.append(QStringLiteral("b:%1").arg(int(*static_cast<const bool *>(value))));
            break;
        case QMsgFieldKind::String:
            out.append(QStringLiteral("s:") + *static_cast<const QString *>(value));
            break;
        // A nested record leaves no mark of its own. An Int32 of 1 followed by a record holding
        // the string a gives "i:1", "s:a".
        case QMsgFieldKind::Record:
            appendFields(field.type.record(), value, out);
            break;
        // A kind without a case still takes one place, so the values after it keep their positions
        // in the list.
        default:
            out.append(QStringLiteral("?"));
            break;
        }
    }
}

} // namespace

QStringList recordFields(const QMsgRecordDesc &desc, const void *record)
{
    QStringList fields;
    appendFields(desc, record, fields);
    return fields;
}

void registerCommands(QIoManager &io, const QList<GUID> &except)
{
    registerUnless<AddDvr>(io, except);
    registerUnless<AddGroup>(io, except);
    registerUnless<ConfigureDvr>(io, except);
    registerUnless<DelDvr>(io, except);
    registerUnless<DelGroup>(io, except);
    registerUnless<UpdateDvr>(io, except);
    registerUnless<RenameGroup>(io, except);
    registerUnless<MoveElement>(io, except);
    registerUnless<GetServerInfo>(io, except);
    registerUnless<GetWanAddress>(io, except);
}

// False means the command was refused: it is neither recorded nor finished. True means it was
// taken, even when resultCode then makes it fail, so a caller has to tell the two apart by the
// command's result.
bool DvrController::postCommand(IfCmd *command)
{
    if (!command || !accepts)
        return false;
    // The entry is stored before the command is finished, so commands that fail are found in
    // posted as well.
    Posted entry;
    entry.iid = command->interfaceId();
    entry.typeName = QString::fromLatin1(command->typeName());
    if (const QMsgRecordDesc *desc = requestDesc(entry.iid))
        entry.fields = recordFields(*desc, command->request());
    entry.command = command;
    posted.append(entry);
    if (resultCode != QCmdResult::Succeeded) {
        command->fail(resultCode);
        return true;
    }
    // The response is filled before complete is called, so that it is ready once the command
    // counts as done. The id check is what makes the cast valid, since ConfigureDvr pairs this
    // interface with this response type.
    if (entry.iid == IfCentralConfigureDvr::IID) {
        auto *response = static_cast<QCentralConfigureDvrResponse *>(command->response());
        response->dvrId = configuredId;
        response->serverTag = configuredTag;
    }
    command->complete(true);
    return true;
}

void EventsServer::sendCommand(IfMsgBase *item)
{
    // Noted before the outcome is decided, so failed commands are listed too.
    received.append(QString::fromLatin1(item->typeName()));
    if (!succeeds) {
        item->fail(QCmdResult::Failed);
        return;
    }
    // The item is asked which interface it has, and the matching response is filled. A command
    // with neither of the two interfaces completes with its response untouched.
    if (auto info = QIfPtr<IfCentralGetServerInfo>::query(item)) {
        auto *response = static_cast<QCentralGetServerInfoResponse *>(info->response());
        response->address = QStringLiteral("ignored");
        response->port = port;
        response->password = password;
    } else if (auto wan = QIfPtr<IfCentralGetWanAddress>::query(item)) {
        static_cast<QCentralGetWanAddressResponse *>(wan->response())->address = wanAddress;
    }
    item->complete(true);
}

} // namespace centralfake

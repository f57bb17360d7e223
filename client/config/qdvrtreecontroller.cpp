/*
 * Turns each edit of the recorder tree into one command: create it, fill its request record, then
 * pass it to run(), which posts it to the controller and waits in the command dialog. Attaching
 * and detaching a recorder share configure(), the one path that also reads a response. In the
 * other direction, the controller's change notifier calls onDvrChanged(), which emits a signal.
 * Most edits return nothing, so their caller learns of a failure only through the boxes the user
 * sees.
 */
#include "client/config/qdvrtreecontroller.h"

#include "client/app/kivcore.h"
#include "client/app/qcmddialog.h"
#include "client/base/ifdvrcontrollertree.h"
#include "client/base/kivinterface.h"
#include "client/base/qobjectid.h"
#include "client/config/qcentraldvrcommands.h"
#include "core/app/qifptr.h"

#include <QtWidgets/QMessageBox>
#include <QtWidgets/QWidget>

namespace {

const QString GroupIdPrefix = QStringLiteral("group.");
constexpr qint64 MsPerMinute = 60000;

// The command's request record, of the type its interface fixes.
template<class Request, class I> Request &requestOf(const QIfPtr<I> &command)
{
    // The cast is unchecked: a Request that does not match the command's interface still compiles
    // and then writes through the wrong layout.
    return *static_cast<Request *>(command->request());
}

} // namespace

// A parent that is not a widget leaves m_parentWidget null, so boxes open without a parent. A null
// controller is accepted too: no changes arrive and run() refuses each command.
QDvrTreeController::QDvrTreeController(KivInterface *application, IfDvrControllerTree *controller,
                                       QObject *parent)
    : QObject(parent), m_application(application), m_controller(controller),
      m_parentWidget(qobject_cast<QWidget *>(parent)),
      m_callbacks(application ? application->guiThread() : nullptr)
{
    if (m_controller) {
        if (IfNotify *changes = m_controller->changeNotifier())
            m_callbacks.connect(changes, this, &QDvrTreeController::onDvrChanged);
    }
}

QDvrTreeController::~QDvrTreeController()
{
    // Done while the object is still whole, before its members and the QObject base are destroyed.
    m_callbacks.clear();
}

void QDvrTreeController::onDvrChanged(IfCentralDvrChanged *message)
{
    if (!message || !message->data())
        return;
    // The message's data record begins with the recorder id.
    emit dvrChanged(static_cast<const QCentralDvrChangedData *>(message->data())->dvrId);
}

// Two stages can fail: posting, which is a refusal, and the command itself, which the dialog
// reports. Only the first is silenced by reportRefusal.
bool QDvrTreeController::run(IfCmd *command, const QString &failure, bool reportRefusal)
{
    // A missing controller counts as a refusal, and the command dialog is then not opened.
    if (!m_controller || !m_controller->postCommand(command)) {
        if (reportRefusal)
            QMessageBox::warning(m_parentWidget, tr("Warning!"), failure, QMessageBox::Ok);
        return false;
    }
    return QCmdDialog::runCommand(command, m_parentWidget,
                                  m_application ? m_application->log() : nullptr,
                                  failure.isEmpty() ? QCmdDialog::DefaultMessage : failure);
}

void QDvrTreeController::addGroup(const QString &parentGroup, const QString &name)
{
    // When no command can be created the edit ends without a message; the other edits do the same.
    const auto command = createItem<IfCentralAddGroup>(m_application);
    if (!command)
        return;
    auto &request = requestOf<QCentralAddGroupRequest>(command);
    // The new group's id is made here on the client and is not handed back to the caller.
    request.groupId = createObjectId(GroupIdPrefix);
    request.parentGroupId = parentGroup;
    request.name = name;
    run(command.get(), tr("Unable to add group: %1!").arg(name));
}

void QDvrTreeController::renameGroup(const QString &group, const QString &name)
{
    const auto command = createItem<IfCentralRenameGroup>(m_application);
    if (!command)
        return;
    auto &request = requestOf<QCentralRenameGroupRequest>(command);
    request.groupId = group;
    request.name = name;
    run(command.get(), tr("Unable to change group name!"));
}

void QDvrTreeController::removeGroup(const QString &group)
{
    const auto command = createItem<IfCentralDelGroup>(m_application);
    if (!command)
        return;
    requestOf<QCentralDelGroupRequest>(command).groupId = group;
    run(command.get(), tr("Unable to remove group!"));
}

// Attaches or detaches by the attach flag. Server data and report interval are filled in only when
// attaching. A record with port 9000 sends port 9001 in the request.
bool QDvrTreeController::configure(const QDvrConfigData &record, bool attach,
                                   const QCentralServerConfigData &server,
                                   QDvrConfigData *configured)
{
    const auto command = createItem<IfCentralConfigureDvr>(m_application);
    if (!command)
        return false;
    auto &request = requestOf<QCentralConfigureDvrRequest>(command);
    request.address = record.address;
    // The recorder takes its configuration on the port above its video port.
    request.port = record.port + 1;
    request.adminLogin = record.adminLogin;
    request.adminPassword = record.adminPassword;
    request.attach = attach;
    if (attach) {
        request.server = server;
        // Both factors are 64-bit: 5 minutes give 300000 ms, while a 32-bit product would overflow
        // from 35792 minutes on.
        request.reportIntervalMs = qint64(record.reportInterval) * MsPerMinute;
    }
    // The attach flag doubles as reportRefusal, so a refused detach shows no box, while a detach
    // that fails later shows the dialog's default message.
    if (!run(command.get(), attach ? tr("Unable to configure DVR!") : QString(), attach))
        return false;
    // The response is read only after run() succeeded, and while the local command still exists.
    // Detaching passes null because it wants nothing back.
    if (configured) {
        const auto *response = static_cast<const QCentralConfigureDvrResponse *>(command->response());
        configured->id = response->dvrId;
        configured->serverTag = response->serverTag;
    }
    return true;
}

bool QDvrTreeController::configureDvr(const QCentralServerConfigData &server,
                                      QDvrConfigData &record)
{
    if (record.type == QDvrType::Passive)
        return true;
    // The same record is input and output: its fields are copied into the request before the
    // response replaces id and serverTag. On failure the record stays as it was.
    return configure(record, true, server, &record);
}

bool QDvrTreeController::unconfigureDvr(const QDvrConfigData &record)
{
    // There is no type test here, so the command is sent for a passive recorder as well.
    return configure(record, false, QCentralServerConfigData(), nullptr);
}

void QDvrTreeController::addDvr(const QString &group, const QDvrConfigData &record)
{
    const auto command = createItem<IfCentralAddDvr>(m_application);
    if (!command)
        return;
    auto &request = requestOf<QCentralAddDvrRequest>(command);
    request.parentGroupId = group;
    // The record goes out whole, so it holds the id and serverTag of a configure response only if
    // configureDvr() ran on it first.
    request.dvr = record;
    run(command.get(), tr("Unable to add DVR!"));
}

void QDvrTreeController::updateDvr(const QDvrUpdateData &data)
{
    const auto command = createItem<IfCentralUpdateDvr>(m_application);
    if (!command)
        return;
    requestOf<QDvrUpdateData>(command) = data;
    run(command.get(), tr("Unable to update DVR!"));
}

void QDvrTreeController::removeDvr(const QString &recorderId)
{
    const auto command = createItem<IfCentralDelDvr>(m_application);
    if (!command)
        return;
    requestOf<QCentralDelDvrRequest>(command).dvrId = recorderId;
    run(command.get(), tr("Unable to remove DVR!"));
}

void QDvrTreeController::moveElement(const QString &element, const QString &newParent)
{
    const auto command = createItem<IfCentralMoveElement>(m_application);
    if (!command)
        return;
    auto &request = requestOf<QCentralMoveElementRequest>(command);
    request.elementId = element;
    request.parentId = newParent;
    // With no text and no refusal report, a refused move is silent, but a move that fails while
    // running still shows the default message.
    run(command.get(), QString(), false);
}

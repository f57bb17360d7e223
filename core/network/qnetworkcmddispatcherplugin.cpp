/*
 * Works the dispatcher's queues on the network thread, one connection per queue at a time. A queue
 * notification or start() leads to startSlot, which takes an entry and connects; the Connected
 * state leads to sendLogin, and an accepted login to sendItem. A finished command, an acknowledged
 * message, a closed connection or an error leads to finishSlot, which starts the queue's next
 * entry. A slot counts as busy while it holds a socket, so that reports for a slot already
 * finished are ignored. No entry starts before init or after exit.
 */
#include "core/network/qnetworkcmddispatcherplugin.h"

#include "core/app/ifapp.h"
#include "core/app/ifapplog.h"
#include "core/app/ifiomanager.h"
#include "core/app/qcorecallback.h"
#include "core/app/qcoreutils.h"
#include "core/messaging/qcmdservermessages.h"
#include "core/network/qnetworkcmddispatcher.h"

#include <QtCore/QtEndian>

#include <cstring>

QNetworkCmdDispatcherPlugin::QNetworkCmdDispatcherPlugin(IfApp *app,
                                                         QNetworkCmdDispatcher *dispatcher)
    : m_app(app), m_dispatcher(dispatcher)
{
    // One slot per queue of the dispatcher.
    m_slots.resize(dispatcher->queueCount());
}

QNetworkCmdDispatcherPlugin::~QNetworkCmdDispatcherPlugin()
{
    // Without effect when exit() has run already, as it leaves m_callbacks null.
    exit();
}

// ---- plug-in calls ----

bool QNetworkCmdDispatcherPlugin::init(IfTaskScheduler *scheduler, IfNetworkSocketFactory *sockets,
                                       IfNetworkServerFactory *)
{
    m_sockets = sockets;
    m_callbacks = std::make_unique<QCoreCallback>(scheduler);
    // Connected here and not in the constructor, since the callbacks need the network scheduler.
    // Entries queued before this are picked up by start().
    m_callbacks->connect(m_dispatcher->notifier(), this,
                         &QNetworkCmdDispatcherPlugin::onQueueChanged);
    return true;
}

void QNetworkCmdDispatcherPlugin::start()
{
    // A slot still busy (stop restarted its queue) goes on with its entry;
    // its finish takes the next one.
    for (int i = 0; i < m_slots.size(); ++i) {
        if (!isBusy(i) && m_dispatcher->hasEntry(i))
            startSlot(i);
    }
}

void QNetworkCmdDispatcherPlugin::stop()
{
    // Each close finishes its slot, which starts the queue's next entry.
    for (int i = 0; i < m_slots.size(); ++i) {
        // The local pointer keeps the socket alive: its close can reach finishSlot, which empties
        // slot.socket during the call.
        if (QIfPtr<IfCmdSocket> socket = m_slots[i].socket)
            socket->close();
    }
}

void QNetworkCmdDispatcherPlugin::exit()
{
    if (!m_callbacks)
        return;
    // Dropped first, because startSlot and finishSlot test m_callbacks: nothing that happens
    // during the closes below can take another entry.
    m_callbacks.reset();
    // Connections still under way end here, without starting further entries.
    for (Slot &slot : m_slots) {
        // Taken out of the slot before the close, so that a state report from inside it finds the
        // slot idle and is ignored.
        if (QIfPtr<IfCmdSocket> socket = std::exchange(slot.socket, {}))
            socket->close();
        if (slot.entry.item)
            slot.entry.item->cancel();
        slot.entry = {};
    }
}

// ---- slots ----

bool QNetworkCmdDispatcherPlugin::isBusy(int slot) const
{
    return slot >= 0 && slot < m_slots.size() && !m_slots[slot].socket.isNull();
}

void QNetworkCmdDispatcherPlugin::onQueueChanged(IfUnknownObject *, qint64 queue)
{
    if (queue >= 0 && queue < m_slots.size() && !isBusy(int(queue))
        && m_dispatcher->hasEntry(int(queue)))
        startSlot(int(queue));
}

void QNetworkCmdDispatcherPlugin::startSlot(int i)
{
    if (!m_callbacks)
        return;
    Slot &slot = m_slots[i];
    slot.entry = m_dispatcher->takeNext(i);
    slot.itemSent = false;
    if (!slot.entry.item)
        return;
    slot.socket.clear();
    if (!m_sockets || !m_sockets->createCmdSocket(i, this, slot.socket.put(), false)) {
        // Nothing can carry it: the item is not left pending.
        slot.entry.item->cancel();
        slot.entry = {};
        return;
    }
    log(i, QStringLiteral("Connecting ..."));
    // A command tells through its notifier when it has finished; a message ends with the server's
    // acknowledgement instead, see onFrame.
    if (slot.entry.item->isCommand()) {
        if (auto cmd = QIfPtr<IfCmd>::query(slot.entry.item))
            m_callbacks->connect(cmd->notifier(), this, &QNetworkCmdDispatcherPlugin::onItemChanged,
                                 i);
    }
    slot.socket->setCommandTimeout(int(slot.entry.timeoutMs));
    const QByteArray host = QCoreUtils::compositeHost(slot.entry.host).toLocal8Bit();
    slot.socket->connectToHost(host.constData(), quint16(slot.entry.port));
}

void QNetworkCmdDispatcherPlugin::onItemChanged(int i)
{
    if (i < 0 || i >= m_slots.size() || !m_slots[i].entry.item)
        return;
    if (auto cmd = QIfPtr<IfCmd>::query(m_slots[i].entry.item); cmd && cmd->isFinished())
        finishSlot(i);
}

// Ends the slot's entry, whatever the cause, and starts the next. The order guards against
// re-entry: the socket leaves the slot before it is closed, so the Closed report is ignored, and
// the item leaves it before it is cancelled, so onItemChanged finds nothing to finish. The slot
// must be empty again before startSlot fills it.
void QNetworkCmdDispatcherPlugin::finishSlot(int i)
{
    Slot &slot = m_slots[i];
    if (QIfPtr<IfCmdSocket> socket = std::exchange(slot.socket, {}))
        socket->close();
    const QIfPtr<IfMsgBase> item = std::exchange(slot.entry.item, {});
    slot.entry = {};
    slot.itemSent = false;
    if (item) {
        if (auto cmd = QIfPtr<IfCmd>::query(item); cmd && m_callbacks)
            m_callbacks->disconnect(cmd->notifier());
        // A command that already has a result keeps it; messages ignore it.
        item->cancel();
    }
    if (m_callbacks && m_dispatcher->hasEntry(i))
        startSlot(i);
}

// ---- login and sending ----

void QNetworkCmdDispatcherPlugin::sendLogin(int i)
{
    Slot &slot = m_slots[i];
    const QNetworkCmdEntry &entry = slot.entry;
    const int mode = entry.loginMode;
    if (mode != QNetworkCmdLogin::Message && mode != QNetworkCmdLogin::Raw) {
        // Nothing is sent; a message item cannot be cancelled, so the slot is
        // finished rather than left waiting for the server.
        finishSlot(i);
        return;
    }
    // Tested before the user: a relay host gets its record even with an empty user, and the item
    // waits for the reply.
    if (QCoreUtils::isCompositeName(entry.host)) {
        const QByteArray record = relayLoginRecord(entry.host, entry.user, entry.password);
        slot.socket->sendFrame(RelayLoginFrame, record.constData(), int(record.size()));
        return;
    }
    if (entry.user.isEmpty()) {
        sendItem(i);
        return;
    }
    if (mode == QNetworkCmdLogin::Raw) {
        const QByteArray record = rawLoginRecord(entry.user, entry.password);
        log(i, QStringLiteral("Sending login ..."));
        slot.socket->sendFrame(RawLoginFrame, record.constData(), int(record.size()));
        return;
    }
    IfIoManager *io = m_app ? m_app->ioManager() : nullptr;
    IfMsgBase *raw = nullptr;
    QIfPtr<IfMsgBase> created;
    if (io && io->create(IfNetLoginMsg::IID, &raw))
        created = QIfPtr<IfMsgBase>::adopt(raw);
    auto login = QIfPtr<IfMsg>::query(created);
    if (!login) {
        // Without a login message the item cannot be sent; the close finishes the slot, which
        // cancels it.
        slot.socket->close();
        return;
    }
    auto *data = static_cast<QNetLoginData *>(login->data());
    data->login = entry.user;
    data->password = entry.password;
    log(i, QStringLiteral("Sending login ..."));
    // Sent to the empty object name, the same name onMessage expects on the login status.
    slot.socket->sendMessage(QString(), login);
}

void QNetworkCmdDispatcherPlugin::sendItem(int i)
{
    Slot &slot = m_slots[i];
    if (slot.itemSent || !slot.entry.item)
        return;
    // Set before the send, so that a reply handled meanwhile cannot send the item again.
    slot.itemSent = true;
    if (auto cmd = QIfPtr<IfCmd>::query(slot.entry.item); cmd && slot.entry.item->isCommand()) {
        log(i,
            QStringLiteral("Sending command `%1` to `%2` ...")
                .arg(QString::fromLatin1(cmd->typeName()), slot.entry.objectName));
        slot.socket->sendCommand(slot.entry.objectName, cmd);
    } else if (auto msg = QIfPtr<IfMsg>::query(slot.entry.item)) {
        log(i, QStringLiteral("Sending message ..."));
        slot.socket->sendMessage(slot.entry.objectName, msg);
    }
}

void QNetworkCmdDispatcherPlugin::refuseLogin(int i)
{
    log(i, QStringLiteral("Wrong login!"));
    // Failed before the close: finishSlot then cancels an item that already has its result, and a
    // command keeps the first one.
    m_slots[i].entry.item->fail(4); // "Permission denied!"
    if (QIfPtr<IfCmdSocket> socket = m_slots[i].socket)
        socket->close();
}

QByteArray QNetworkCmdDispatcherPlugin::rawLoginRecord(const QString &user, const QString &password)
{
    // The buffer starts all zero, so cutting each text to 29 characters leaves at least one zero
    // in its 30-byte field. User `anna` fills bytes 0 to 3, and the password starts at byte 30.
    QByteArray record(RawLoginSize, '\0');
    const QByteArray u = user.left(RawLoginFieldSize - 1).toLatin1();
    const QByteArray p = password.left(RawLoginFieldSize - 1).toLatin1();
    std::memcpy(record.data(), u.constData(), size_t(u.size()));
    std::memcpy(record.data() + RawLoginFieldSize, p.constData(), size_t(p.size()));
    return record;
}

QByteArray QNetworkCmdDispatcherPlugin::relayLoginRecord(const QString &host, const QString &user,
                                                         const QString &password)
{
    QByteArray record(QCoreUtils::NameRecordSize, '\0');
    QCoreUtils::fillNameRecord(host, record.data());
    QCoreUtils::toUtf16Field(user, record.data() + QCoreUtils::NameRecordUserOffset);
    QCoreUtils::toUtf16Field(password, record.data() + QCoreUtils::NameRecordPasswordOffset);
    return record;
}

// ---- socket observer ----

void QNetworkCmdDispatcherPlugin::onCommand(int, const QString &, IfCmd *)
{
    // Commands from the server are left to the socket: it fails them at its
    // time-out or at the close.
}

void QNetworkCmdDispatcherPlugin::onStateChanged(int i, int state)
{
    if (!isBusy(i))
        return;
    switch (state) {
    case QMsgSocketState::Connected:
        sendLogin(i);
        break;
    case QMsgSocketState::Closed:
        log(i, QStringLiteral("Closed"));
        finishSlot(i);
        break;
    case QMsgSocketState::Error:
        // The error text and, in log, the entry's host are read before finishSlot empties the
        // slot.
        log(i, m_slots[i].socket->errorText());
        finishSlot(i);
        break;
    default:
        break;
    }
}

void QNetworkCmdDispatcherPlugin::onMessage(int i, const QString &objectName, IfMsg *msg)
{
    // A login status counts only under the empty object name and before the item is sent; later
    // ones change nothing.
    if (!isBusy(i) || !objectName.isEmpty() || !msg || m_slots[i].itemSent)
        return;
    auto status = QIfPtr<IfNetLoginStatusMsg>::query(msg);
    if (!status)
        return;
    // Here a non-zero status means accepted, the reverse of the raw reply in onFrame, where zero
    // does.
    if (static_cast<QNetLoginStatus *>(status->data())->status)
        sendItem(i);
    else
        refuseLogin(i);
}

void QNetworkCmdDispatcherPlugin::onFrame(int i, int type, const char *data, int length)
{
    if (!isBusy(i))
        return;
    // The result is a little-endian 32-bit number at offset 28, so a reply needs 32 bytes: one of
    // 31 is refused unread, one of 32 with zero there sends the item.
    if (type == RawLoginReplyFrame) {
        if (m_slots[i].itemSent)
            return;
        // A reply too short to hold its result counts as refused.
        const bool accepted = length >= RawLoginReplyResultOffset + 4
            && qFromLittleEndian<qint32>(data + RawLoginReplyResultOffset) == 0;
        if (accepted)
            sendItem(i);
        else
            refuseLogin(i);
    } else if (type == 1504) {
        // The acknowledgement of the item; one that arrives before the item
        // was sent (of a login message) would end the slot with the item lost.
        if (m_slots[i].itemSent && !m_slots[i].entry.item->isCommand())
            finishSlot(i);
    }
}

void QNetworkCmdDispatcherPlugin::log(int i, const QString &text)
{
    IfAppLog *appLog = m_app ? m_app->log() : nullptr;
    if (!appLog)
        return;
    const QNetworkCmdEntry &entry = m_slots[i].entry;
    const QString id = entry.item ? QString::fromLatin1(entry.item->typeName()) : QString();
    appLog->write(QStringLiteral("Queue %1:").arg(i) + text, id,
                  entry.host + u':' + QString::number(entry.port));
}

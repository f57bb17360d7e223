/*
 * Runs a command protocol over one message socket, packing commands, messages and completions into
 * frames and turning arriving frames back into objects for the observer. Commands sent and
 * commands received share one pending table keyed by request id, which watch fills. An entry
 * leaves it when the peer's completion arrives, when onResultChanged sends a local result out, or
 * when failAllPending runs as the connection ends. A scan armed on connection fails commands left
 * unanswered too long, and that failure also travels through onResultChanged.
 */
#include "core/network/qcmdsocket.h"

#include "core/app/ifiomanager.h"
#include "core/app/ifnotify.h"
#include "core/app/qcorecallback.h"
#include "core/messaging/ifmsg.h"
#include "core/messaging/qmsgbinaryreader.h"
#include "core/messaging/qmsgbinarywriter.h"

#include <QtCore/QDateTime>
#include <QtCore/QUuid>
#include <QtCore/QtEndian>

namespace {

constexpr int GuidSize = GUID::Size;
constexpr int IdSize = QCmdSocket::RequestIdSize;

// Stamps the pending entries and gives scan its current time, so both sides of the age subtraction
// come from the same clock.
qint64 wallClockMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

void appendInt32(QByteArray &out, qint32 value)
{
    char bytes[4];
    qToLittleEndian<qint32>(value, bytes);
    out.append(bytes, 4);
}

// The name as UTF-16LE units preceded by its byte length.
void appendName(QByteArray &out, const QString &name)
{
    // The length counts bytes, not units: a three-character name writes 6 here and takes 10 bytes
    // in all, matching the 4 + 2 * size that the senders reserve.
    appendInt32(out, qint32(name.size() * 2));
    for (QChar c : name) {
        char unit[2];
        qToLittleEndian<quint16>(c.unicode(), unit);
        out.append(unit, 2);
    }
}

// Reads the byte length N and the name at `offset`; an odd N gives N/2
// units and the record still starts after N bytes. False when the frame is
// too short or N is negative.
bool readName(const char *data, int length, int &offset, QString &name)
{
    if (length - offset < 4)
        return false;
    const qint32 n = qFromLittleEndian<qint32>(data + offset);
    offset += 4;
    // Comparing n with the bytes left, instead of adding it to offset, cannot overflow even for an
    // n near the top of the qint32 range.
    if (n < 0 || length - offset < n)
        return false;
    const int units = n / 2;
    name.resize(units);
    for (int i = 0; i < units; ++i)
        name[i] = QChar(qFromLittleEndian<quint16>(data + offset + 2 * i));
    offset += n;
    return true;
}

} // namespace

QCmdSocket::QCmdSocket(IfIoManager *io, IfMsgSocket *socket, IfTaskScheduler *scheduler,
                       IfCmdSocketObserver *observer)
    : m_io(io), m_socket(socket), m_observer(observer), m_timeoutTask(scheduler),
      m_callbacks(std::make_unique<QCoreCallback>(scheduler))
{
    if (m_socket) {
        m_socket->setObserver(this, m_socket->id());
        // An accepted connection is already connected: its commands need the
        // time-out scan as much as those of an outgoing one.
        if (m_socket->state() == QMsgSocketState::Connected)
            armScan(m_timeoutMs);
    }
}

QCmdSocket::~QCmdSocket()
{
    // The scan, the socket and the result callbacks are detached before the commands are failed,
    // so none of them calls into this object while it is being destroyed and the failures are not
    // sent to the peer.
    m_timeoutTask.cancel();
    if (m_socket)
        m_socket->setObserver(nullptr, 0);
    m_observer = nullptr;
    m_callbacks->clear();
    failAllPending();
}

int QCmdSocket::id()
{
    return m_socket ? m_socket->id() : 0;
}

void QCmdSocket::setCommandTimeout(int ms)
{
    // Zero and negative values become 1. A scan already armed keeps its start time, but it applies
    // the new limit to commands already pending too.
    m_timeoutMs = ms <= 1 ? 1 : ms;
}

int QCmdSocket::commandTimeout()
{
    return int(m_timeoutMs);
}

void QCmdSocket::connectToHost(const char *host, quint16 port)
{
    if (m_socket)
        m_socket->connectToHost(host, port);
}

void QCmdSocket::disconnect()
{
    // Holds a reference through the call, since an observer told of the state change may release
    // its own. The observer is dropped only after the socket call, so it can still get that last
    // notice.
    QIfPtr<QCmdSocket> self(this);
    m_timeoutTask.cancel();
    if (m_socket)
        m_socket->disconnect();
    m_observer = nullptr;
}

void QCmdSocket::close()
{
    QIfPtr<QCmdSocket> self(this);
    m_timeoutTask.cancel();
    if (m_socket)
        m_socket->close();
    m_observer = nullptr;
}

bool QCmdSocket::sendFrame(int type, const char *data, int length)
{
    return m_socket && m_socket->send(type, data, length);
}

void QCmdSocket::setObserver(IfCmdSocketObserver *observer, int id)
{
    // The socket keeps reporting to this object; only the id is passed down, and the given
    // observer is called from here.
    if (m_socket)
        m_socket->setObserver(this, id);
    m_observer = observer;
}

void QCmdSocket::setReadingEnabled(bool enabled)
{
    if (m_socket)
        m_socket->setReadingEnabled(enabled);
}

void QCmdSocket::setCongestionObserver(IfMsgSocketCongestionObserver *observer)
{
    if (m_socket)
        m_socket->setCongestionObserver(observer);
}

QString QCmdSocket::peerAddress()
{
    return m_socket ? m_socket->peerAddress() : QString();
}

int QCmdSocket::peerPort()
{
    return m_socket ? m_socket->peerPort() : 0;
}

int QCmdSocket::state()
{
    return m_socket ? m_socket->state() : QMsgSocketState::Idle;
}

QString QCmdSocket::errorText()
{
    return m_socket ? m_socket->errorText() : QString();
}

// ---- sending ----

void QCmdSocket::sendCommand(const QString &objectName, IfCmd *cmd)
{
    if (!cmd || cmd->resultCode() != QCmdResult::Pending)
        return;
    QIfPtr<QCmdSocket> self(this);
    const QByteArray requestId = QUuid::createUuid().toRfc4122();
    const int recordSize = cmd->requestBinarySize();
    // A connection that has already ended would never answer nor fail it.
    const int socketState = m_socket ? m_socket->state() : QMsgSocketState::Error;
    // Idle and Connecting are let through: QMsgSocket keeps the frame in its send buffer and
    // writes it once the connection is made.
    if (recordSize < 0 || socketState == QMsgSocketState::Closed
        || socketState == QMsgSocketState::Error) {
        cmd->fail(QCmdResult::SocketError);
        return;
    }
    QByteArray body;
    body.reserve(IdSize + GuidSize + 4 + 2 * objectName.size() + recordSize);
    body.append(requestId);
    body.append(cmd->interfaceId().toBytes());
    appendName(body, objectName);
    const qsizetype recordOffset = body.size();
    body.resize(recordOffset + recordSize);
    QMsgBinaryWriter writer(body.data() + recordOffset, recordSize);
    if (!cmd->writeRequestBinary(writer)) {
        cmd->fail(QCmdResult::SocketError);
        return;
    }
    // Registered before the send, because a failing send can report the ended state at once, and
    // failAllPending reaches only commands in the table.
    watch(requestId, cmd, objectName);
    // A frame that does not fit closes the message socket, which fails every
    // pending command with code 8.
    m_socket->send(QCmdSocketFrame::Request, body.constData(), int(body.size()));
}

void QCmdSocket::sendMessage(const QString &objectName, IfMsg *msg)
{
    if (!msg || !m_socket)
        return;
    QIfPtr<QCmdSocket> self(this);
    const int recordSize = msg->binarySize();
    if (recordSize < 0)
        return;
    QByteArray body;
    body.reserve(GuidSize + 4 + 2 * objectName.size() + recordSize);
    body.append(msg->interfaceId().toBytes());
    appendName(body, objectName);
    const qsizetype recordOffset = body.size();
    body.resize(recordOffset + recordSize);
    QMsgBinaryWriter writer(body.data() + recordOffset, recordSize);
    if (!msg->writeBinary(writer))
        return;
    m_socket->send(QCmdSocketFrame::Message, body.constData(), int(body.size()));
}

// Answers with the 16-byte request id and a 4-byte code, adding the response record only on
// success. If that record cannot be sized or written, the answer becomes Failed with no record, so
// the peer is still told.
void QCmdSocket::sendCompletion(const QByteArray &requestId, int code, IfCmd *cmd)
{
    if (!m_socket)
        return;
    QByteArray body = requestId;
    if (code == QCmdResult::Succeeded && cmd) {
        const int recordSize = cmd->responseBinarySize();
        if (recordSize >= 0) {
            appendInt32(body, code);
            const qsizetype recordOffset = body.size();
            body.resize(recordOffset + recordSize);
            QMsgBinaryWriter writer(body.data() + recordOffset, recordSize);
            if (cmd->writeResponseBinary(writer)) {
                m_socket->send(QCmdSocketFrame::Completion, body.constData(), int(body.size()));
                return;
            }
            body.truncate(requestId.size());
        }
        code = QCmdResult::Failed;
    }
    appendInt32(body, code);
    m_socket->send(QCmdSocketFrame::Completion, body.constData(), int(body.size()));
}

void QCmdSocket::watch(const QByteArray &requestId, IfCmd *cmd, const QString &objectName)
{
    // The entry is stored before the callback is connected, since onResultChanged ignores an id it
    // cannot find. Passing the id instead of the entry lets a late call notice that the entry is
    // gone.
    m_pending.insert(requestId, Pending {QIfPtr<IfCmd>(cmd), objectName, wallClockMs()});
    m_callbacks->connect(cmd->notifier(), this, &QCmdSocket::onResultChanged, requestId);
}

// ---- receiving ----

void QCmdSocket::onMessage(int socketId, int type, const char *data, int length)
{
    QIfPtr<QCmdSocket> self(this);
    switch (type) {
    case QCmdSocketFrame::Message:
        receiveMessage(data, length);
        break;
    case QCmdSocketFrame::Request:
        receiveRequest(data, length);
        break;
    case QCmdSocketFrame::Completion:
        receiveCompletion(data, length);
        break;
    default:
        // Other frame types go to the observer undecoded. With QMsgSocket, data points into its
        // receive buffer, which is reused for the next frame.
        if (m_observer)
            m_observer->onFrame(socketId, type, data, length);
        break;
    }
}

void QCmdSocket::receiveMessage(const char *data, int length)
{
    if (length < GuidSize)
        return;
    const GUID iid = GUID::fromBytes(data);
    int offset = GuidSize;
    QString objectName;
    if (!readName(data, length, offset, objectName))
        return;
    IfMsgBase *raw = nullptr;
    if (!m_io || !m_io->create(iid, &raw) || !raw)
        return;
    QIfPtr<IfMsgBase> item = QIfPtr<IfMsgBase>::adopt(raw);
    // A command type arriving as a message is not read with the other kind's
    // operations.
    QIfPtr<IfMsg> msg = QIfPtr<IfMsg>::query(item);
    if (!msg || item->isCommand())
        return;
    item->setPeerAddress(peerAddress());
    QMsgBinaryReader reader(data + offset, length - offset);
    if (!msg->readBinary(reader))
        return;
    if (m_observer)
        m_observer->onMessage(id(), objectName, msg);
    // Reached only once the message has been decoded and any observer has returned; a frame
    // dropped above gets no acknowledgement.
    if (m_socket)
        m_socket->send(QCmdSocketFrame::Acknowledge, nullptr, 0);
}

// Creates the command, watches it and hands it to the observer; its answer goes out later, from
// onResultChanged. A command that cannot be created or read is answered at once, while a frame
// broken before its record is dropped without an answer.
void QCmdSocket::receiveRequest(const char *data, int length)
{
    if (length < IdSize)
        return;
    const QByteArray requestId(data, IdSize);
    if (length - IdSize < GuidSize)
        return;
    const GUID iid = GUID::fromBytes(data + IdSize);
    int offset = IdSize + GuidSize;
    QString objectName;
    if (!readName(data, length, offset, objectName))
        return;
    // A request reusing an id that is still pending is a protocol fault of
    // the peer; answering it would complete the other command.
    if (m_pending.contains(requestId))
        return;
    IfMsgBase *raw = nullptr;
    if (!m_io || !m_io->create(iid, &raw) || !raw) {
        sendCompletion(requestId, QCmdResult::UnrecognizedCommand);
        return;
    }
    QIfPtr<IfMsgBase> item = QIfPtr<IfMsgBase>::adopt(raw);
    QIfPtr<IfCmd> cmd = QIfPtr<IfCmd>::query(item);
    if (!cmd || !item->isCommand()) {
        sendCompletion(requestId, QCmdResult::UnrecognizedCommand);
        return;
    }
    item->setPeerAddress(peerAddress());
    QMsgBinaryReader reader(data + offset, length - offset);
    if (!cmd->readRequestBinary(reader)) {
        sendCompletion(requestId, QCmdResult::Failed);
        return;
    }
    // Watched before the observer sees it, so that a result set inside onCommand is already picked
    // up and answered.
    watch(requestId, cmd, objectName);
    if (m_observer)
        m_observer->onCommand(id(), objectName, cmd);
}

void QCmdSocket::receiveCompletion(const char *data, int length)
{
    if (length < IdSize)
        return;
    const QByteArray requestId(data, IdSize);
    auto it = m_pending.find(requestId);
    if (it == m_pending.end())
        return;
    const QIfPtr<IfCmd> cmd = it->cmd;
    // The result set below is the peer's: it is not sent back.
    m_callbacks->disconnect(cmd->notifier());
    if (length - IdSize < 4)
        return; // stays pending until the time-out scan or the close
    m_pending.erase(it);
    const qint32 code = qFromLittleEndian<qint32>(data + IdSize);
    // Pending is not a result, so receiving it ends the command as unsuccessful. For Succeeded the
    // outcome still depends on whether the response record can be read.
    if (code == QCmdResult::Pending) {
        cmd->complete(false);
    } else if (code == QCmdResult::Succeeded) {
        QMsgBinaryReader reader(data + IdSize + 4, length - IdSize - 4);
        cmd->complete(cmd->readResponseBinary(reader));
    } else {
        cmd->fail(code);
    }
}

// ---- results ----

void QCmdSocket::onResultChanged(QByteArray requestId)
{
    QIfPtr<QCmdSocket> self(this);
    auto it = m_pending.find(requestId);
    if (it == m_pending.end())
        return;
    const QIfPtr<IfCmd> cmd = it->cmd;
    const int code = cmd->resultCode();
    if (code == QCmdResult::Pending)
        return; // nothing has changed: keep watching
    m_callbacks->disconnect(cmd->notifier());
    m_pending.erase(it);
    // For a received command this is the answer. For one sent from here that ended locally, such
    // as by a time-out, it tells the peer, whose receiveCompletion then ends its own copy with
    // that code.
    sendCompletion(requestId, code, cmd);
}

// The delay sets the first run only; after that, scan starts the task again with m_scanIntervalMs.
void QCmdSocket::armScan(qint64 delayMs)
{
    m_timeoutTask.setMethod(this, &QCmdSocket::scan);
    m_timeoutTask.start(delayMs);
}

void QCmdSocket::scan()
{
    QIfPtr<QCmdSocket> self(this);
    const qint64 now = wallClockMs();
    // Collected first, because fail may reach code that sends or ends commands, which would change
    // the table during the loop.
    QList<QIfPtr<IfCmd>> expired;
    for (const Pending &entry : std::as_const(m_pending)) {
        // With the defaults and a connection made at 0, the first scan runs at 300000 ms. A
        // command sent at 1000 is then 299000 ms old and stays; the scan at 305000 finds it 304000
        // ms old and fails it. Finished commands only wait for onResultChanged.
        if (!entry.cmd->isFinished() && now - entry.time > m_timeoutMs)
            expired.append(entry.cmd);
    }
    // Entries stay: the result propagation removes them and tells the peer.
    for (const QIfPtr<IfCmd> &cmd : expired)
        cmd->fail(QCmdResult::Timeout);
    m_timeoutTask.start(m_scanIntervalMs);
}

void QCmdSocket::failAllPending()
{
    // Taken out first: a direct observer of a command may call back into us.
    const QHash<QByteArray, Pending> pending = std::exchange(m_pending, {});
    for (const Pending &entry : pending)
        entry.cmd->fail(QCmdResult::SocketError);
}

void QCmdSocket::onStateChanged(int socketId, int state)
{
    QIfPtr<QCmdSocket> self(this);
    if (state == QMsgSocketState::Connected) {
        armScan(m_timeoutMs);
    } else if (state == QMsgSocketState::Closed || state == QMsgSocketState::Error) {
        // The callbacks are cleared before the commands fail, so no completion is sent to a socket
        // that has ended. The observer hears of the state last, after the commands have been
        // failed.
        m_timeoutTask.cancel();
        m_callbacks->clear();
        failAllPending();
    }
    if (m_observer)
        m_observer->onStateChanged(socketId, state);
}

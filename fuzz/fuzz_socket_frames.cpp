// Fuzz target: the framing of the message socket and the command protocol
// above it. The input's bytes after the first arrive from the peer of a
// connected message socket (a local socket pair) whose observer is a command
// socket; the socket reads until the peer's end of stream or its first
// error. Before that the command socket sends one command (its type picked
// by the first byte among the catalogue's commands), so that a completion can
// find it: a completion frame whose request id begins with a zero byte gets
// that command's id. Received requests are answered at once with success.

#include "fuzz/fuzzmsgtypes.h"
#include "fuzz/fuzzseeds.h"

#include "core/messaging/qmsgbinarywriter.h"
#include "core/network/qcmdsocket.h"
#include "core/network/qmsgsocket.h"
#include "tests/core/manualscheduler.h"

#include <QtCore/QtEndian>

#include <boost/asio/io_context.hpp>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int HeaderSize = 8;
constexpr int IdSize = QCmdSocket::RequestIdSize;

class Observer : public IfCmdSocketObserver
{
public:
    void onCommand(int, const QString &, IfCmd *cmd) override { cmd->complete(true); }
    void onFrame(int, int, const char *, int) override { }
    void onMessage(int, const QString &, IfMsg *) override { }
    void onStateChanged(int, int state) override
    {
        if (state == QMsgSocketState::Closed || state == QMsgSocketState::Error)
            ended = true;
    }

    bool ended = false;
};

// One connection: the command socket over a message socket on one end of a
// socket pair, the test's raw peer on the other. Everything runs on the
// caller's thread.
class Connection
{
public:
    Connection()
    {
        int fds[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0)
            std::abort();
        m_peer = fds[1];
        ::fcntl(m_peer, F_SETFL, ::fcntl(m_peer, F_GETFL) | O_NONBLOCK);
        m_msg = QIfPtr<QMsgSocket>(new QMsgSocket(1, m_io, nullptr));
        m_cmd = QIfPtr<QCmdSocket>(
            new QCmdSocket(KivFuzzMsgTypes::instance().io(), m_msg, &m_scheduler, &m_observer));
        if (!m_msg->startAccepted(false, fds[0]))
            std::abort();
    }
    ~Connection()
    {
        m_cmd->close();
        m_msg->close();
        m_io.restart();
        m_io.poll(); // the aborted operations end and drop their references
        m_scheduler.clear();
        m_cmd = {};
        m_msg = {};
        ::close(m_peer);
    }

    QCmdSocket *commandSocket() const { return m_cmd.get(); }
    bool ended() const { return m_observer.ended; }

    // Runs what is ready on the socket's side, then reads what reached the peer.
    void pump()
    {
        m_io.restart();
        m_io.poll();
        m_scheduler.advance(0);
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(m_peer, buffer, sizeof buffer);
            if (n <= 0)
                break;
            m_received.append(buffer, n);
        }
    }
    // Blocks until the socket's side has something to do.
    void runOne()
    {
        m_io.restart();
        m_io.run_one();
    }

    // The first whole frame of the given type that reached the peer (taken
    // out of what was received).
    QByteArray takeFrame(int type)
    {
        for (int tries = 0; tries < 100; ++tries) {
            pump();
            qsizetype at = 0;
            while (m_received.size() - at >= HeaderSize) {
                const qint32 frameType = qFromLittleEndian<qint32>(m_received.constData() + at);
                const qint32 length = qFromLittleEndian<qint32>(m_received.constData() + at + 4);
                if (m_received.size() - at - HeaderSize < length)
                    break;
                const QByteArray frame = m_received.mid(at, HeaderSize + length);
                at += HeaderSize + length;
                if (frameType == type) {
                    m_received.remove(0, at);
                    return frame;
                }
            }
        }
        return {};
    }

    // Writes `bytes` to the socket's side, then ends the peer's stream.
    void feed(const QByteArray &bytes)
    {
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(m_peer, bytes.constData() + done, size_t(bytes.size() - done));
            if (n > 0)
                done += n;
            else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
                break; // the socket's side has gone (it closed after an error)
            pump();
            if (ended())
                break;
        }
        ::shutdown(m_peer, SHUT_WR);
    }

private:
    boost::asio::io_context m_io;
    kivtest::ManualScheduler m_scheduler;
    Observer m_observer;
    QIfPtr<QMsgSocket> m_msg;
    QIfPtr<QCmdSocket> m_cmd;
    int m_peer = -1;
    QByteArray m_received;
};

QList<int> commandTypes()
{
    KivFuzzMsgTypes &types = KivFuzzMsgTypes::instance();
    QList<int> commands;
    for (int i = 0; i < types.count(); ++i) {
        const QIfPtr<IfMsgBase> item = types.create(quint8(i));
        if (item && item->isCommand())
            commands.append(i);
    }
    return commands;
}

QIfPtr<IfCmd> newCommand(quint8 selector)
{
    static const QList<int> commands = commandTypes();
    if (commands.isEmpty())
        std::abort();
    const QIfPtr<IfMsgBase> item =
        KivFuzzMsgTypes::instance().create(quint8(commands.at(selector % commands.size())));
    return QIfPtr<IfCmd>::query(item.get());
}

// The input's frames with the request id of every completion that begins
// with a zero byte replaced by `requestId`; any bytes after the last whole
// frame header are kept as they are.
QByteArray patchCompletions(const char *data, qsizetype size, const QByteArray &requestId)
{
    QByteArray bytes(data, size);
    qsizetype at = 0;
    while (bytes.size() - at >= HeaderSize) {
        const qint32 type = qFromLittleEndian<qint32>(bytes.constData() + at);
        const qint32 length = qFromLittleEndian<qint32>(bytes.constData() + at + 4);
        if (length < 0)
            break;
        const qsizetype body = at + HeaderSize;
        if (type == QCmdSocketFrame::Completion && requestId.size() == IdSize && length >= IdSize
            && bytes.size() - body >= IdSize && bytes.at(body) == 0)
            bytes.replace(body, IdSize, requestId);
        at = body + length;
    }
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    Connection connection;
    const QIfPtr<IfCmd> sent = newCommand(data[0]);
    connection.commandSocket()->sendCommand(QStringLiteral("fuzz"), sent);
    const QByteArray request = connection.takeFrame(QCmdSocketFrame::Request);
    const QByteArray requestId = request.mid(HeaderSize, IdSize);
    connection.feed(patchCompletions(reinterpret_cast<const char *>(data) + 1,
                                     qsizetype(size) - 1, requestId));
    while (!connection.ended()) {
        connection.runOne();
        connection.pump();
    }
    return 0;
}

// Frames as the command socket itself sends them: messages and requests of
// a few catalogue types, a completion with a response, an acknowledgement
// and a frame of another type.
QList<KivFuzzSeed> kivFuzzSeeds()
{
    KivFuzzMsgTypes &types = KivFuzzMsgTypes::instance();
    Connection connection;
    QByteArray messages;
    QByteArray requests;
    int messageCount = 0;
    int requestCount = 0;
    for (int i = 0; i < types.count() && (messageCount < 4 || requestCount < 4); ++i) {
        const QIfPtr<IfMsgBase> item = types.create(quint8(i));
        if (item->isCommand() && requestCount < 4) {
            const QIfPtr<IfCmd> cmd = QIfPtr<IfCmd>::query(item.get());
            connection.commandSocket()->sendCommand(QStringLiteral("video.1.tarn"), cmd);
            requests += connection.takeFrame(QCmdSocketFrame::Request);
            ++requestCount;
        } else if (!item->isCommand() && messageCount < 4) {
            const QIfPtr<IfMsg> msg = QIfPtr<IfMsg>::query(item.get());
            connection.commandSocket()->sendMessage(QStringLiteral("device.tarn"), msg);
            messages += connection.takeFrame(QCmdSocketFrame::Message);
            ++messageCount;
        }
    }

    auto frame = [](int type, const QByteArray &body) {
        QByteArray bytes(HeaderSize, '\0');
        qToLittleEndian<qint32>(type, bytes.data());
        qToLittleEndian<qint32>(qint32(body.size()), bytes.data() + 4);
        return bytes + body;
    };
    const QIfPtr<IfCmd> cmd = newCommand(0);
    QByteArray completion(IdSize + 4, '\0');
    qToLittleEndian<qint32>(QCmdResult::Succeeded, completion.data() + IdSize);
    QByteArray response(cmd->responseBinarySize(), '\0');
    QMsgBinaryWriter writer(response);
    cmd->writeResponseBinary(writer);
    completion += response;
    QByteArray failed(IdSize + 4, '\0');
    qToLittleEndian<qint32>(QCmdResult::Failed, failed.data() + IdSize);

    const QByteArray ack = frame(QCmdSocketFrame::Acknowledge, {});
    return {
        {QStringLiteral("messages"), QByteArray(1, '\0') + messages},
        {QStringLiteral("requests"), QByteArray(1, '\0') + requests},
        {QStringLiteral("completion"), QByteArray(1, '\0') + frame(QCmdSocketFrame::Completion, completion)},
        {QStringLiteral("failed"), QByteArray(1, '\1') + frame(QCmdSocketFrame::Completion, failed)},
        {QStringLiteral("mixed"), QByteArray(1, '\2') + ack + frame(14, QByteArray(21, '\x01'))
                                      + messages.left(messages.size() / 2)},
    };
}

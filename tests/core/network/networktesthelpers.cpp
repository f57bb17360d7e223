/*
 * Gives network tests an application, a running network manager, raw bytes to send and observers
 * to inspect. A fixture builds the application first, then publishes and starts the manager; tests
 * pass work to its thread through runOn(), which posts a task and waits on a semaphore. The
 * recorders are called back with events and store them under a mutex, so a test can read copies
 * from its own thread.
 */
#include "tests/core/network/networktesthelpers.h"

#include "core/app/qcorecmdline.h"
#include "core/app/qifptr.h"
#include "core/messaging/ifmsg.h"
#include "core/messaging/qcoremessages.h"
#include "core/network/qnetworkscheduler.h"

#include <QtCore/QSemaphore>
#include <QtCore/QtEndian>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace nettest {

// ---- FakeApp ----

FakeApp::FakeApp(const QStringList &arguments)
    : m_cmdLine(std::make_unique<QCoreCmdLine>(QString(), QStringList {"test"} + arguments))
{
    m_cmdLine->load();
    registerCoreMessages(&m_io);
    m_io.init();
    // These services are plain addresses of members, so they must not be used once this object is
    // gone.
    services.cmdLine = m_cmdLine.get();
    services.log = &m_log;
    services.ioManager = &m_io;
}

// Defined here because the header only forward-declares QCoreCmdLine, and the unique_ptr needs the
// full type to delete it.
FakeApp::~FakeApp() = default;

// ---- RefusingPort ----

RefusingPort::RefusingPort()
{
    // No SO_REUSEADDR: nobody else may bind the port, and with no listener
    // the system answers every connection attempt with a reset.
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_fd < 0)
        return;
    // The port stays zero, which asks the system to pick a free one; getsockname() then tells
    // which it was.
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    // If either call fails, the port stays 0 for the caller to check, and the descriptor is still
    // closed by the destructor.
    if (::bind(m_fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0
        && ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&address), &size) == 0)
        m_port = ntohs(address.sin_port);
}

RefusingPort::~RefusingPort()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

// ---- network thread ----

namespace {
class FunctionTask final : public QUnknownObject<IfTask>
{
public:
    FunctionTask(std::function<void()> fn, QSemaphore *done) : m_fn(std::move(fn)), m_done(done) { }
    void run() override
    {
        // The release comes after the function returns, so a successful wait means the work is
        // finished, not just started.
        m_fn();
        m_done->release();
    }

private:
    std::function<void()> m_fn;
    // Not owned: it has to stay valid until run() ends, which runOn() ensures through the function
    // stored above.
    QSemaphore *m_done;
};
} // namespace

bool runOn(IfTaskQueue *queue, const std::function<void()> &fn, int timeoutMs)
{
    // The task keeps the semaphore alive if it runs after the wait gave up.
    auto done = std::make_shared<QSemaphore>();
    // The lambda does not use `done`; capturing it is what ties the semaphore to the task. `fn` is
    // copied as well, and it can still run after a timeout, so whatever it refers to must live
    // long enough for that.
    QIfPtr<IfTask> task(new FunctionTask([fn, done] { fn(); }, done.get()));
    // A refused post returns false at once, without waiting for the timeout.
    return queue->post(task) && done->tryAcquire(1, timeoutMs);
}

bool onNetwork(QNetworkManager &manager, const std::function<void()> &fn, int timeoutMs)
{
    return runOn(manager.scheduler(), fn, timeoutMs);
}

NetworkFixture::NetworkFixture(const QStringList &arguments)
    : app(arguments), manager(std::make_unique<QNetworkManager>(&app))
{
    // Set before the start, so code on the network thread can find the manager through the
    // application from the beginning.
    app.services.networkManager = manager.get();
    manager->start();
}

NetworkFixture::~NetworkFixture()
{
    // The manager is stopped and destroyed while `app`, which it was given a pointer to, still
    // exists.
    manager->exit();
    manager.reset();
}

// ---- bytes ----

QByteArray int32Bytes(qint32 value)
{
    // Lowest byte first: 258 becomes 02 01 00 00.
    char bytes[4];
    qToLittleEndian<qint32>(value, bytes);
    return QByteArray(bytes, 4);
}

QByteArray frame(qint32 type, const QByteArray &body)
{
    // The length counts the body only, not the eight bytes before it: type 7 with body "ab" gives
    // 07 00 00 00 02 00 00 00 61 62.
    return int32Bytes(type) + int32Bytes(qint32(body.size())) + body;
}

QByteArray utf16Name(const QString &name)
{
    // The prefix counts bytes, two per UTF-16 unit: "ab" gives 4, then 61 00 62 00.
    QByteArray out = int32Bytes(qint32(name.size() * 2));
    for (QChar c : name) {
        char unit[2];
        qToLittleEndian<quint16>(c.unicode(), unit);
        out.append(unit, 2);
    }
    return out;
}

qint32 readInt32(const QByteArray &bytes, qsizetype offset)
{
    // All four bytes must lie inside: with 8 bytes, offset 4 is read and offset 5 gives -1. A
    // stored -1 looks the same as this result.
    if (offset < 0 || offset + 4 > bytes.size())
        return -1;
    return qFromLittleEndian<qint32>(bytes.constData() + offset);
}

// ---- MsgRecorder ----

void MsgRecorder::onMessage(int socketId, int type, const char *data, int length)
{
    // The bytes are copied so the record outlives the call. A null pointer becomes an empty array
    // with nullData set, which tells it from an empty body.
    ReceivedFrame f {socketId, type, QByteArray(data, data ? length : 0), data == nullptr};
    {
        QMutexLocker locker(&m_lock);
        m_frames.append(f);
    }
    // Called after the lock is released, so the callback can use frames() and the other getters;
    // the mutex is not recursive and would deadlock.
    if (onFrame)
        onFrame(f);
}

void MsgRecorder::onStateChanged(int, int state)
{
    // The socket id is dropped, so states of several sockets observed by one recorder would mix in
    // one list.
    QMutexLocker locker(&m_lock);
    m_states.append(state);
}

void MsgRecorder::onSendBufferHigh(int)
{
    QMutexLocker locker(&m_lock);
    ++m_high;
}

void MsgRecorder::onSendBufferEmpty(int)
{
    QMutexLocker locker(&m_lock);
    ++m_empty;
}

QList<ReceivedFrame> MsgRecorder::frames() const
{
    QMutexLocker locker(&m_lock);
    return m_frames;
}

QList<int> MsgRecorder::states() const
{
    QMutexLocker locker(&m_lock);
    return m_states;
}

int MsgRecorder::lastState() const
{
    QMutexLocker locker(&m_lock);
    // -1 means that no state has been reported yet.
    return m_states.isEmpty() ? -1 : m_states.last();
}

int MsgRecorder::highNotices() const
{
    QMutexLocker locker(&m_lock);
    return m_high;
}

int MsgRecorder::emptyNotices() const
{
    QMutexLocker locker(&m_lock);
    return m_empty;
}

// ---- CmdRecorder ----

void CmdRecorder::onCommand(int, const QString &objectName, IfCmd *cmd)
{
    {
        QMutexLocker locker(&m_lock);
        // The command and its object name are added under one lock, so equal indexes belong
        // together. The getters lock separately, and a command can arrive between two such calls.
        m_commands.append(QIfPtr<IfCmd>(cmd));
        m_commandObjects.append(objectName);
    }
    // Runs outside the lock, so the handler may query this recorder.
    if (commandHandler)
        commandHandler(cmd);
}

void CmdRecorder::onFrame(int socketId, int type, const char *data, int length)
{
    QMutexLocker locker(&m_lock);
    m_frames.append(
        ReceivedFrame {socketId, type, QByteArray(data, data ? length : 0), data == nullptr});
}

void CmdRecorder::onMessage(int, const QString &objectName, IfMsg *msg)
{
    QMutexLocker locker(&m_lock);
    // Holding the message in a smart pointer lets a test inspect it after the callback has
    // returned.
    m_messages.append(QIfPtr<IfMsg>(msg));
    m_messageObjects.append(objectName);
}

void CmdRecorder::onStateChanged(int, int state)
{
    QMutexLocker locker(&m_lock);
    m_states.append(state);
}

QList<QIfPtr<IfCmd>> CmdRecorder::commands() const
{
    QMutexLocker locker(&m_lock);
    return m_commands;
}

QStringList CmdRecorder::commandObjects() const
{
    QMutexLocker locker(&m_lock);
    return m_commandObjects;
}

QList<QIfPtr<IfMsg>> CmdRecorder::messages() const
{
    QMutexLocker locker(&m_lock);
    return m_messages;
}

QStringList CmdRecorder::messageObjects() const
{
    QMutexLocker locker(&m_lock);
    return m_messageObjects;
}

QList<ReceivedFrame> CmdRecorder::frames() const
{
    QMutexLocker locker(&m_lock);
    return m_frames;
}

QList<int> CmdRecorder::states() const
{
    QMutexLocker locker(&m_lock);
    return m_states;
}

int CmdRecorder::lastState() const
{
    QMutexLocker locker(&m_lock);
    return m_states.isEmpty() ? -1 : m_states.last();
}

} // namespace nettest

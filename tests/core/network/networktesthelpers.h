#pragma once

// Shared fixtures of the network tests: a core application stand-in with a
// recording log and the core message catalogue, a running network thread,
// and recording observers.

#include "core/app/ifapp.h"
#include "core/app/ifapplog.h"
#include "core/app/iftask.h"
#include "core/app/qifptr.h"
#include "core/app/qiomanager.h"
#include "core/network/ifcmdsocket.h"
#include "core/network/ifmsgsocket.h"
#include "core/network/qnetworkmanager.h"
#include "tests/core/fakeapp.h"
#include "tests/core/recordinglog.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QMutex>
#include <QtCore/QStringList>

#include <functional>
#include <memory>

class QCoreCmdLine;

namespace nettest {

// The services the network layer reaches through IfApp: log, IO manager (with
// the core catalogue) and options; the network manager once a test sets it.
class FakeApp final : public kivtest::FakeApp
{
public:
    explicit FakeApp(const QStringList &arguments = {});
    ~FakeApp() override;

    kivtest::RecordingLog &recordingLog() { return m_log; }
    QIoManager &io() { return m_io; }

private:
    kivtest::RecordingLog m_log;
    QIoManager m_io;
    std::unique_ptr<QCoreCmdLine> m_cmdLine;
};

// Runs `fn` on the thread of `queue` and waits for it; false when it was not
// taken or did not end within `timeoutMs`.
bool runOn(IfTaskQueue *queue, const std::function<void()> &fn, int timeoutMs = 5000);
// Runs `fn` on the network thread of `manager` and waits for it.
bool onNetwork(QNetworkManager &manager, const std::function<void()> &fn, int timeoutMs = 5000);

// A fake application with a started network manager.
class NetworkFixture
{
public:
    explicit NetworkFixture(const QStringList &arguments = {});
    ~NetworkFixture();

    bool run(const std::function<void()> &fn) { return onNetwork(*manager, fn); }

    FakeApp app;
    std::unique_ptr<QNetworkManager> manager;
};

// A loopback port that refuses connections for the holder's life: a socket
// bound to it but not listening, so no other process can take the port
// while a test expects the refusal.
class RefusingPort
{
public:
    RefusingPort();
    ~RefusingPort();
    RefusingPort(const RefusingPort &) = delete;
    RefusingPort &operator=(const RefusingPort &) = delete;

    // 0 when no port could be bound.
    quint16 port() const { return m_port; }

private:
    int m_fd = -1;
    quint16 m_port = 0;
};

// Little-endian frame building for raw peers.
QByteArray int32Bytes(qint32 value);
QByteArray frame(qint32 type, const QByteArray &body);
QByteArray utf16Name(const QString &name); // N then the UTF-16LE units
qint32 readInt32(const QByteArray &bytes, qsizetype offset);

struct ReceivedFrame
{
    int socketId = 0;
    int type = 0;
    QByteArray data;
    bool nullData = false;
};

// Records what a message socket reports; readable from any thread.
class MsgRecorder : public IfMsgSocketObserver, public IfMsgSocketCongestionObserver
{
public:
    void onMessage(int socketId, int type, const char *data, int length) override;
    void onStateChanged(int socketId, int state) override;
    void onSendBufferHigh(int socketId) override;
    void onSendBufferEmpty(int socketId) override;

    QList<ReceivedFrame> frames() const;
    QList<int> states() const;
    int lastState() const;
    int highNotices() const;
    int emptyNotices() const;

    // Called on the network thread after each frame is recorded.
    std::function<void(const ReceivedFrame &)> onFrame;

private:
    mutable QMutex m_lock;
    QList<ReceivedFrame> m_frames;
    QList<int> m_states;
    int m_high = 0;
    int m_empty = 0;
};

// Records what a command socket reports; keeps received commands and messages.
class CmdRecorder : public IfCmdSocketObserver
{
public:
    void onCommand(int socketId, const QString &objectName, IfCmd *cmd) override;
    void onFrame(int socketId, int type, const char *data, int length) override;
    void onMessage(int socketId, const QString &objectName, IfMsg *msg) override;
    void onStateChanged(int socketId, int state) override;

    QList<QIfPtr<IfCmd>> commands() const;
    QStringList commandObjects() const;
    QList<QIfPtr<IfMsg>> messages() const;
    QStringList messageObjects() const;
    QList<ReceivedFrame> frames() const;
    QList<int> states() const;
    int lastState() const;

    // Called on the network thread for each received command, if set.
    std::function<void(IfCmd *)> commandHandler;

private:
    mutable QMutex m_lock;
    QList<QIfPtr<IfCmd>> m_commands;
    QStringList m_commandObjects;
    QList<QIfPtr<IfMsg>> m_messages;
    QStringList m_messageObjects;
    QList<ReceivedFrame> m_frames;
    QList<int> m_states;
};

} // namespace nettest

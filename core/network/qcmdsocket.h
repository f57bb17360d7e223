#pragma once

#include "core/app/qcoretask.h"
#include "core/network/ifcmdsocket.h"

#include <QtCore/QByteArray>
#include <QtCore/QHash>

#include <memory>

class IfIoManager;
class IfTaskScheduler;
class QCoreCallback;

// The command protocol over one message socket (see IfCmdSocket). One
// pending table holds both directions: commands this end sent and waits for,
// and commands it received and has not answered yet; each entry's command is
// watched through a queued callback that sends the result to the peer.
//
// Made by the socket factory and the command server on the network thread.
// Owners call close (or disconnect) before releasing their last reference;
// the last release belongs on the network thread.
class QCmdSocket final : public QUnknownObject<IfCmdSocket>, public IfMsgSocketObserver
{
public:
    static constexpr qint64 DefaultCommandTimeoutMs = 300000;
    // Period of the time-out scan after its first run.
    static constexpr qint64 ScanIntervalMs = 5000;
    static constexpr int RequestIdSize = 16;

    // Takes a reference to `socket` and observes it under its current id.
    // `scheduler` runs the time-out scan and the result callbacks (the
    // network scheduler).
    QCmdSocket(IfIoManager *io, IfMsgSocket *socket, IfTaskScheduler *scheduler,
               IfCmdSocketObserver *observer);
    ~QCmdSocket() override;

    int id() override;
    void setCommandTimeout(int ms) override;
    int commandTimeout() override;
    void connectToHost(const char *host, quint16 port) override;
    void disconnect() override;
    void close() override;
    void sendCommand(const QString &objectName, IfCmd *cmd) override;
    void sendMessage(const QString &objectName, IfMsg *msg) override;
    bool sendFrame(int type, const char *data, int length) override;
    void setObserver(IfCmdSocketObserver *observer, int id) override;
    void setReadingEnabled(bool enabled) override;
    void setCongestionObserver(IfMsgSocketCongestionObserver *observer) override;
    QString peerAddress() override;
    int peerPort() override;
    int state() override;
    QString errorText() override;

    // IfMsgSocketObserver (the message socket's calls)
    void onMessage(int socketId, int type, const char *data, int length) override;
    void onStateChanged(int socketId, int state) override;

    // Test seam: the period of the time-out scan.
    void setScanInterval(qint64 ms) { m_scanIntervalMs = ms; }
    // Number of commands pending in both directions.
    int pendingCount() const { return int(m_pending.size()); }

private:
    struct Pending
    {
        QIfPtr<IfCmd> cmd;
        QString objectName;
        qint64 time = 0;
    };

    void receiveMessage(const char *data, int length);
    void receiveRequest(const char *data, int length);
    void receiveCompletion(const char *data, int length);
    void sendCompletion(const QByteArray &requestId, int code, IfCmd *cmd = nullptr);
    void watch(const QByteArray &requestId, IfCmd *cmd, const QString &objectName);
    void onResultChanged(QByteArray requestId);
    void armScan(qint64 delayMs);
    void scan();
    void failAllPending();

    IfIoManager *m_io;
    QIfPtr<IfMsgSocket> m_socket;
    IfCmdSocketObserver *m_observer;
    QCoreTask m_timeoutTask;
    std::unique_ptr<QCoreCallback> m_callbacks;
    qint64 m_timeoutMs = DefaultCommandTimeoutMs;
    qint64 m_scanIntervalMs = ScanIntervalMs;
    QHash<QByteArray, Pending> m_pending;
};

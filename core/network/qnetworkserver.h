#pragma once

#include "core/network/ifnetworkserver.h"

#include <QtCore/QByteArray>

#include <memory>

class IfCmdSocketObserver;
class IfIoManager;
class IfMsgSocketObserver;
class IfTaskScheduler;
namespace boost::asio {
class io_context;
}

// A TCP listener on the network thread (see IfNetworkServer). Every accepted
// connection becomes a message socket with the next socket id (1, 2, ...)
// and, for a command server, a command socket around it; the observer
// receives it already started. Made only by the server factory.
class QNetworkServer final : public QUnknownObject<IfNetworkServer>
{
public:
    enum class Kind { Message, Command };

    // `socketObserver` is an IfMsgSocketObserver for a message server and an
    // IfCmdSocketObserver for a command server (either may be null).
    QNetworkServer(int id, boost::asio::io_context &io, IfIoManager *ioManager,
                   IfTaskScheduler *scheduler, IfNetworkServerObserver *observer,
                   IfMsgSocketObserver *msgObserver, IfCmdSocketObserver *cmdObserver, Kind kind);
    ~QNetworkServer() override;

    int id() override;
    bool listen(quint16 port) override;
    bool listenOn(const char *address, quint16 port) override;
    quint16 port() override;
    int state() override;
    void stop() override;
    const char *errorText() override;

private:
    struct Private;

    void setState(int state);
    void handleError(const QByteArray &text);
    void acceptNext();
    void onAccepted(IfUnknownObject *socket);

    int m_id;
    int m_nextSocketId = 1;
    quint16 m_port = 0;
    QByteArray m_errorText;
    int m_state = QNetworkServerState::Idle;
    IfIoManager *m_ioManager;
    IfTaskScheduler *m_scheduler;
    IfNetworkServerObserver *m_observer;
    Kind m_kind;
    IfMsgSocketObserver *m_msgObserver;
    IfCmdSocketObserver *m_cmdObserver;
    std::unique_ptr<Private> d;
};

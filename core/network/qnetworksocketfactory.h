#pragma once

#include "core/network/ifnetworkmanager.h"

class IfIoManager;
namespace boost::asio {
class io_context;
}

// Makes the sockets of the network thread for its plug-ins. Plain TCP: it
// holds no TLS context, so every request for a secure socket is refused.
class QNetworkSocketFactory final : public IfNetworkSocketFactory
{
public:
    QNetworkSocketFactory(boost::asio::io_context &io, IfIoManager *ioManager,
                          IfTaskScheduler *scheduler);

    bool createCmdSocket(int id, IfCmdSocketObserver *observer, IfCmdSocket **out,
                         bool secure) override;
    bool createMsgSocket(int id, IfMsgSocketObserver *observer, IfMsgSocket **out,
                         bool secure) override;

private:
    boost::asio::io_context *m_io;
    IfIoManager *m_ioManager;
    IfTaskScheduler *m_scheduler;
};

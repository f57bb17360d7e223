#pragma once

#include "core/network/ifnetworkmanager.h"

class IfIoManager;
namespace boost::asio {
class io_context;
}

// Makes the listening servers of the network thread for its plug-ins. Plain
// TCP: every request for a secure server is refused.
class QNetworkServerFactory final : public IfNetworkServerFactory
{
public:
    QNetworkServerFactory(boost::asio::io_context &io, IfIoManager *ioManager,
                          IfTaskScheduler *scheduler);

    bool createCmdServer(int id, IfNetworkServerObserver *observer,
                         IfCmdSocketObserver *commandObserver, IfNetworkServer **out,
                         bool secure) override;
    bool createMsgServer(int id, IfNetworkServerObserver *observer,
                         IfMsgSocketObserver *socketObserver, IfNetworkServer **out,
                         bool secure) override;

private:
    boost::asio::io_context *m_io;
    IfIoManager *m_ioManager;
    IfTaskScheduler *m_scheduler;
};

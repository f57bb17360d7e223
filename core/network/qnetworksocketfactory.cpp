/*
 * Builds message sockets on one event loop, and command sockets as a wrapper round such a message
 * socket, and hands them out through a pointer that is null after a refusal.
 */
#include "core/network/qnetworksocketfactory.h"

#include "core/app/qifptr.h"
#include "core/network/qcmdsocket.h"
#include "core/network/qmsgsocket.h"

QNetworkSocketFactory::QNetworkSocketFactory(boost::asio::io_context &io, IfIoManager *ioManager,
                                             IfTaskScheduler *scheduler)
    : m_io(&io), m_ioManager(ioManager), m_scheduler(scheduler)
{ }

bool QNetworkSocketFactory::createCmdSocket(int id, IfCmdSocketObserver *observer,
                                            IfCmdSocket **out, bool secure)
{
    if (out)
        *out = nullptr;
    // The inner socket gets no observer from the caller, whose observer goes to the command
    // socket. A secure request needs no check here, because createMsgSocket refuses it for both
    // kinds.
    QIfPtr<IfMsgSocket> socket;
    if (!createMsgSocket(id, nullptr, socket.put(), secure) || !socket)
        return false;
    if (!out)
        return false;
    QIfPtr<IfCmdSocket> cmdSocket(new QCmdSocket(m_ioManager, socket, m_scheduler, observer));
    return cmdSocket.copyTo(out);
}

bool QNetworkSocketFactory::createMsgSocket(int id, IfMsgSocketObserver *observer,
                                            IfMsgSocket **out, bool secure)
{
    if (out)
        *out = nullptr;
    if (secure)
        return false;
    QIfPtr<IfMsgSocket> socket(new QMsgSocket(id, *m_io, observer));
    if (!out)
        return false;
    return socket.copyTo(out);
}

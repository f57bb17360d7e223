/*
 * Creates message and command servers on one event loop; they differ in their kind and in which
 * socket observer they carry, and neither accepts connections until listen or listenOn is called.
 */
#include "core/network/qnetworkserverfactory.h"

#include "core/app/qifptr.h"
#include "core/network/qnetworkserver.h"

QNetworkServerFactory::QNetworkServerFactory(boost::asio::io_context &io, IfIoManager *ioManager,
                                             IfTaskScheduler *scheduler)
    : m_io(&io), m_ioManager(ioManager), m_scheduler(scheduler)
{ }

bool QNetworkServerFactory::createCmdServer(int id, IfNetworkServerObserver *observer,
                                            IfCmdSocketObserver *commandObserver,
                                            IfNetworkServer **out, bool secure)
{
    // Cleared before the checks, so that a refused request leaves null in the caller's pointer and
    // not a stale value.
    if (out)
        *out = nullptr;
    if (secure || !out)
        return false;
    // The message observer is null here; the server's constructor keeps only the socket observer
    // that matches its kind.
    QIfPtr<IfNetworkServer> server(new QNetworkServer(id, *m_io, m_ioManager, m_scheduler, observer,
                                                      nullptr, commandObserver,
                                                      QNetworkServer::Kind::Command));
    return server.copyTo(out);
}

bool QNetworkServerFactory::createMsgServer(int id, IfNetworkServerObserver *observer,
                                            IfMsgSocketObserver *socketObserver,
                                            IfNetworkServer **out, bool secure)
{
    if (out)
        *out = nullptr;
    if (secure || !out)
        return false;
    // The mirror case: the socket observer takes the message place and the command place stays
    // null.
    QIfPtr<IfNetworkServer> server(new QNetworkServer(id, *m_io, m_ioManager, m_scheduler, observer,
                                                      socketObserver, nullptr,
                                                      QNetworkServer::Kind::Message));
    return server.copyTo(out);
}

/*
 * Takes one command socket through connecting, login, failure and reopening. The owner opens it
 * and passes its socket states to applyState and its frames to acceptFrame. A connected socket
 * sends the login, and until the reply grants it acceptFrame turns every other frame away. An
 * error starts the reconnect, which goes back through the owner so that it can report the
 * reopening.
 */
#include "plugins/tarn/qtarncommandlink.h"

#include "core/network/ifnetworkmanager.h"
#include "messages/qtarnrecords.h"
#include "plugins/tarn/qtarncommandsockets.h"
#include "plugins/tarn/tarnprotocol.h"

#include <QtCore5Compat/QTextCodec>

namespace {

QByteArray local8Bit(const QString &text)
{
    QTextCodec *codec = QTextCodec::codecForLocale();
    return codec ? codec->fromUnicode(text) : text.toLocal8Bit();
}

} // namespace

QTarnCommandLink::QTarnCommandLink(QTarnCommandSockets *owner, int id, IfTaskScheduler *scheduler,
                                   IfNetworkSocketFactory *sockets, const QTarnServer &server)
    : QTarnLink(scheduler, server, id == 0 ? TarnLogin::CommandSocket : TarnLogin::SecondSocket),
      m_owner(owner), m_id(id), m_sockets(sockets)
{ }

QTarnCommandLink::~QTarnCommandLink()
{
    // The observer is taken off before the close, so that no "Closed" reaches an owner that may
    // itself be going away.
    if (m_socket) {
        m_socket->setObserver(nullptr, m_id);
        m_socket->close();
    }
}

bool QTarnCommandLink::isConnected() const
{
    return m_socket && m_socket->state() == QMsgSocketState::Connected;
}

bool QTarnCommandLink::open(IfCmdSocketObserver *observer)
{
    if (server().address.isEmpty())
        return false;
    m_loggedIn = false;
    close();
    IfCmdSocket *created = nullptr;
    // Without a new socket the answer is still true: the former one is closed by now, and the
    // owner has to hear of that.
    if (!m_sockets || !m_sockets->createCmdSocket(m_id, observer, &created, false) || !created)
        return true;
    m_socket = QIfPtr<IfCmdSocket>::adopt(created);
    startLoginTimeout();
    m_socket->connectToHost(local8Bit(host()).constData(), port());
    return true;
}

void QTarnCommandLink::close()
{
    stopLoginTimeout();
    m_loggedIn = false;
    if (!m_socket)
        return;
    // Close reports "Closed" while the socket is still ours, then it goes quiet.
    m_socket->close();
    m_socket->setObserver(nullptr, m_id);
    m_socket.clear();
}

void QTarnCommandLink::applyState(int state)
{
    if (state == QMsgSocketState::Connected) {
        sendLogin();
        return;
    }
    applySocketState(state);
    if (state == QMsgSocketState::Error)
        startReconnect();
}

bool QTarnCommandLink::acceptFrame(int type, const char *data, int length)
{
    // A refused login passes too, so that its text can be shown; the frames after it do not.
    if (type == loginReplyType()) {
        applyLoginResult(TarnLoginReply::resultOf(data, length));
        return true;
    }
    return m_loggedIn;
}

void QTarnCommandLink::writeFrame(int type, const QByteArray &body)
{
    if (m_socket)
        m_socket->sendFrame(type, body.constData(), int(body.size()));
}

void QTarnCommandLink::reconnect()
{
    m_owner->open(m_id);
}

QString QTarnCommandLink::socketErrorText() const
{
    return m_socket ? m_socket->errorText() : QString();
}

void QTarnCommandLink::timedOut()
{
    if (m_socket) {
        m_socket->setObserver(nullptr, m_id);
        m_socket->close();
    }
    // The error takes the path of a real one, through the owner into applyState, which starts the
    // reconnect. m_socket is kept, so the owner counts the next open as a reopening.
    m_owner->onStateChanged(m_id, QMsgSocketState::Error);
}

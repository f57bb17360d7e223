#pragma once

#include "core/app/qifptr.h"
#include "core/network/ifmsgsocket.h"
#include "plugins/tarn/qtarnlink.h"

#include <QtCore/QString>
#include <QtCore/QtGlobal>

#include <algorithm>
#include <deque>

class IfNetworkSocketFactory;
class IfTaskScheduler;

// The message socket a recorder client keeps apart from the recorder
// connection's command sockets (direct streams, archive playback, archive map,
// AVI export, panorama creation): the socket itself on top of the link every
// recorder socket has (state text, login, its time-out, reconnect; see
// QTarnLink). What a client does with a state change (show it, log it,
// reconnect or give up) stays its own: its onStateChanged calls
// applySocketState first and then decides; a connect, login or awaited
// answer that gets no answer in time reaches it there as an error. Frames
// reach the client through onLoginReply and onLoggedInFrame; what the client
// sent before the login was answered goes out after its onLoginReply.
//
// An archive client (playback, map, export) lets the link probe a silence
// with the range request (frame 26, which a recorder always answers with
// frame 27; see QTarnLink::ProbeTimeoutMs): it sends its own range requests
// with sendRangeRequest, so that the probe's answer is told from theirs, and
// sees every range reply in onLoggedInFrame after the probe's is handled.
//
// Threading: the network thread only, like the clients. The socket is closed
// and its observer cleared by the time the client is gone.
class QTarnSocketClient : public QTarnLink, public IfMsgSocketObserver
{
public:
    bool hasSocket() const override { return !m_socket.isNull(); }

    // Owed range requests whose send times are kept (diagnostics, tests):
    // at most those of the last two answer bounds, and MaxRangeRequestsKept.
    int rangeRequestsKept() const { return int(m_rangeSentAt.size()); }
    // A recorder that never answers the range while it answers the rest is
    // asked on: what is kept per request stays bounded however long it
    // goes on, also at a long answer bound.
    static constexpr int MaxRangeRequestsKept = 1024;

    // IfMsgSocketObserver: the answer to the link's login goes to
    // onLoginReply (and then what waited for it goes out); any other frame
    // reaches onLoggedInFrame only while the recorder has accepted the login.
    // Whoever answers at the port before that is not trusted with anything.
    void onMessage(int socketId, int type, const char *data, int length) final;

protected:
    QTarnSocketClient(IfTaskScheduler *scheduler, const QTarnServer &server,
                      TarnLogin::Kind loginKind);
    ~QTarnSocketClient() override;

    // A socket from the factory (observed by this client under `socketId`),
    // connecting to the link's host and port; false when the factory makes none.
    bool startSocket(IfNetworkSocketFactory *factory, int socketId);
    // Lets go of the socket first (closing reports "Closed" from inside
    // close), then closes it. Not logged in any more, nothing awaited.
    void closeSocket();

    // Silences are probed with the range request (before the login is sent).
    void setProbeByRange(bool on) { m_probeByRange = on; }
    // Frame 26; its answer, frame 27, is owed until it arrives.
    void sendRangeRequest();
    // Range replies the recorder still owes on this socket.
    int rangeRepliesOwed() const { return m_rangeSent - m_rangeReceived; }
    // Range requests sent and replies received on this socket: the n-th
    // reply answers the n-th request (onLoggedInFrame sees it counted). The
    // reply carries nothing that names its request, and a recorder may lose
    // one now and then while it answers the rest: a request still owed when
    // a reply comes two answer bounds or more after it was sent was lost, and
    // counts as answered, so that one loss does not shift every later match
    // for good. Until then the replies after a loss are matched to a request
    // before theirs (while requests go out faster than two bounds pass, the
    // shift lasts). A match may also name a later request than the one
    // answered: a reply that comes two bounds or more after its request
    // (which then counts as lost) and the second copy of a reply sent twice.
    // A match is a hint of which request was answered, not proof.
    int rangeRequestsSent() const { return m_rangeSent; }
    int rangeRepliesReceived() const { return m_rangeReceived; }
    // The replies owed so far are awaited no more (what they were asked for
    // is settled): the answer bound does not wait for them
    // (rangeRepliesAwaited), while they are still told apart from later
    // replies as they come.
    void settleRangeRequests() { m_rangeSettled = m_rangeSent; }
    // Owed replies to requests sent since the last settleRangeRequests.
    int rangeRepliesAwaited() const
    {
        return m_rangeSent - std::max(m_rangeReceived, m_rangeSettled);
    }

    // The recorder's answer to the login (see applyLoginResult).
    virtual void onLoginReply(const char *data, int length) = 0;
    // Any other frame, while logged in.
    virtual void onLoggedInFrame(int type, const char *data, int length) = 0;

    // QTarnLink
    void writeFrame(int type, const QByteArray &body) override;
    QString socketErrorText() const override;
    // Closes the socket unheard (its "Closed" would hide the cause) and
    // reports an error to the client's onStateChanged. The ended socket stays
    // the client's until its failure path lets go of it.
    void timedOut() override;
    qint64 receiveIdleMs() const override;
    bool sendProbe() override;

    QIfPtr<IfMsgSocket> m_socket;

private:
    // Counts the requests owed for two whole bounds as lost (answered),
    // oldest first, keeping at least `keep` of them.
    void dropLostRangeRequests(size_t keep);

    int m_socketId = 0;
    bool m_probeByRange = false;
    // Range requests sent and replies received on the current socket; the
    // probe's reply is the one that makes m_rangeReceived reach m_probeMark.
    int m_rangeSent = 0;
    int m_rangeReceived = 0;
    int m_probeMark = 0;
    // Requests up to this number are settled (settleRangeRequests).
    int m_rangeSettled = 0;
    // When each owed range request went out (the answer bound's clock).
    std::deque<qint64> m_rangeSentAt;
};

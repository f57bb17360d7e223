#pragma once

#include "core/app/qcoretask.h"
#include "plugins/tarn/tarnlogin.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QtGlobal>

#include <functional>
#include <vector>

class IfTaskScheduler;
struct QTarnServer;

// What every socket to a recorder has, whatever kind of socket it is (a
// client's message socket or one of the recorder connection's two command
// sockets): its state text ("Ready", "Connecting...", "Connected", "Closed",
// the socket's error text or the recorder's answer to the login), whether the
// recorder accepted the login, where the socket connects and the login itself
// (plain or relay, by the link's login kind), the login as the first frame
// (whatever else is sent before the recorder answers it waits), the bounds on
// a connect and login and on a request that get no answer, and the reconnect
// after a failure. The socket kind supplies writeFrame, socketErrorText and
// the ending of a timed-out socket; what a link does with a state change
// beyond that (show it, log it, reconnect or give up) stays the owner's.
//
// Threading: the network thread only, like the sockets.
class QTarnLink
{
public:
    // Delay of a reconnect after a socket failure.
    static constexpr qint64 ReconnectDelayMs = 3000;
    // A connect and login that get no answer within this time fail, as a
    // socket error would: neither the socket nor the kernel bounds them
    // (a recorder that accepts and never answers would hold the link for
    // ever, an unreachable host for the kernel's connect time-out).
    static constexpr qint64 LoginTimeoutMs = 15000;
    // A request of a logged-in link (a range, a seek, frames, a map) whose
    // answer stops coming for this time is looked into: a recorder that keeps
    // the connection but stops answering is noticed by nothing else. Only
    // what is still awaited is bounded: a link that awaits nothing waits as
    // long as it likes, and every byte received (also of a frame still
    // arriving over a thin link) gives the rest the full bound again.
    static constexpr qint64 AnswerTimeoutMs = 15000;
    // Silence is not yet a dead recorder: a recorder whose archive side is
    // busy, or lost a request, may send nothing for a while although it is
    // there. A link that can ask something the recorder always answers (the
    // range) does so when the bound runs out; answered within this time,
    // the recorder is there (onProbeAnswered), and the link asks the question
    // again, or one the recorder answers explicitly; an answered probe never
    // says that the data have ended. Unanswered, the link fails ("No answer
    // from the recorder") like a dropped connection.
    static constexpr qint64 ProbeTimeoutMs = 10000;

    QTarnLink(const QTarnLink &) = delete;
    QTarnLink &operator=(const QTarnLink &) = delete;

    bool isLoggedIn() const { return m_loggedIn; }
    QString stateText() const { return m_stateText; }
    // The frame type of the recorder's answer to this link's login.
    int loginReplyType() const { return TarnLogin::replyType(m_loginKind); }
    // "Ready", "Connecting...", "Connected" and "Closed" for those socket
    // states; empty for any other (an error shows the socket's own text).
    static QString socketStateText(int state);
    // The state text of a link whose awaited answer did not come in time.
    static QString noAnswerText() { return QStringLiteral("No answer from the recorder"); }
    // Test seam: the reconnect delay (at least 1 ms).
    void setReconnectDelay(qint64 ms) { m_reconnectDelayMs = qMax<qint64>(1, ms); }
    // Test seam: the bound on a connect and login (at least 1 ms); a connect
    // under way gets it from now.
    void setLoginTimeout(qint64 ms);
    // Test seam: the bound on an awaited answer (at least 1 ms); an answer
    // awaited now gets it from now.
    void setAnswerTimeout(qint64 ms);
    // Test seam: the bound on the probe's answer (at least 1 ms).
    void setProbeTimeout(qint64 ms) { m_probeTimeoutMs = qMax<qint64>(1, ms); }
    // Test seam: the monotonic clock (milliseconds) that the answer bound
    // reads; a steady clock by default. Set it before any answer is awaited.
    void setAnswerClock(std::function<qint64()> clock);
    bool isAwaitingAnswer() const { return m_answerAwaited; }
    // The bound ran out and the probe's answer is awaited.
    bool isProbing() const { return m_probing; }

protected:
    // `server` (the recorder connection's) is read at every connect and login
    // and outlives the link.
    QTarnLink(IfTaskScheduler *scheduler, const QTarnServer &server, TarnLogin::Kind loginKind);
    virtual ~QTarnLink();

    const QTarnServer &server() const { return m_server; }
    // The host of the server's address (a relay's for a composite address).
    QString host() const;
    // The recorder's base port; the second socket's is the port above, except
    // behind a relay, where every socket goes to the relay's base port.
    quint16 port() const;

    // One frame on the socket. Until the recorder has answered the login
    // only the login goes out (a recorder may refuse a connection whose first
    // frame is anything else): a frame sent before waits and goes out, in
    // order, with flushHeld after an accepted login; a frame that carries a
    // state (a switch, a mask, the picture size or frame rate of a channel)
    // replaces the one of its kind still waiting. A refused login or the end
    // of the socket drops what waits. Nothing without a socket.
    void send(int type, const QByteArray &body);
    // Sends what waited for the login, once the recorder accepted it and its
    // owner has handled the answer (so that the session's own opening frames
    // go first).
    void flushHeld();

    // The reconnect armed by startReconnect is due.
    virtual void reconnect() = 0;
    virtual bool hasSocket() const = 0;
    // One raw frame on the socket; nothing without a socket.
    virtual void writeFrame(int type, const QByteArray &body) = 0;
    // The socket's text for its last failure; empty without a socket.
    virtual QString socketErrorText() const = 0;
    // Milliseconds since bytes last arrived on the socket; -1 when unknown.
    virtual qint64 receiveIdleMs() const { return -1; }
    // The answer bound ran out: a link that can ask the recorder something it
    // always answers sends that and returns true; its answer is to reach
    // probeAnswered. False (the default) takes the silence for a dead recorder.
    virtual bool sendProbe() { return false; }
    // The answer bound ran out while the owner waits for something it asks
    // again only later (a recovery whose turn has not come): true when it
    // has counted the bound itself and the link is to wait another bound
    // without a probe (a recorder gone silent is then noticed at the
    // owner's next question, whose bound is probed). False (the default)
    // probes.
    virtual bool waitsUnasked() { return false; }
    // The recorder answered the probe: it is there. Nothing is awaited any
    // more when this is called; the link decides what to ask again (and
    // then calls expectAnswer) or gives up with giveUp.
    virtual void onProbeAnswered() { }
    // The connect, the login or an awaited answer got no answer in time: the
    // link ends its socket without hearing of it and reports an error to
    // whoever handles its socket's states, so that the owner's failure path
    // follows. The link may be gone when this returns.
    virtual void timedOut() = 0;

    // The state text of `state` (for an error the socket's error text, or
    // what got no answer after a time-out); sends the login when the socket
    // has connected. Any state but Connected ends the login; a socket that
    // has ended needs no time-out any more and drops what waited for its login.
    void applySocketState(int state);
    // Sends the login frame of the link's kind, ahead of anything waiting.
    void sendLogin();
    // The recorder answered the login with `result`: logged in when it
    // accepted; the state text becomes the result's text (a result without
    // one keeps it). True when accepted. Either answer ends the time-out and
    // lets later frames go out at once; a refusal drops what waited.
    bool applyLoginResult(qint32 result);
    // Arms the time-out of a connect and login starting now (before the
    // socket connects, which may report at once); a new socket has no answer
    // to its login yet.
    void startLoginTimeout();
    // The socket is let go of: no time-out any more, nothing waits for it.
    void stopLoginTimeout();
    // A request that expects an answer went out: the answer bound runs, from
    // now unless it runs already; a probe under way ends (its answer would
    // say nothing about the new request) and the bound starts from now.
    void expectAnswer();
    // An answer (or part of one) arrived: the bound starts again from now
    // while `stillAwaited`, and ends otherwise. Either way a probe under way
    // ends: the recorder answers.
    void answerReceived(bool stillAwaited);
    // The answer to the probe arrived: ends the bound and calls
    // onProbeAnswered. False, doing nothing, when no probe is under way.
    bool probeAnswered();
    // The recorder is there but does not answer what was asked (again):
    // ends like an unanswered probe ("No answer from the recorder", then
    // timedOut). The link may be gone when this returns.
    void giveUp();
    // Nothing is awaited any more.
    void stopAnswerTimeout();
    // The answer bound's clock (setAnswerClock) and the bound.
    qint64 answerClock() const { return m_clock(); }
    qint64 answerTimeout() const { return m_answerTimeoutMs; }
    // (Re)arms the reconnect; one still pending is dropped, so failures never
    // pile up.
    void startReconnect();
    // Drops a reconnect still pending.
    void cancelReconnect();

    QString m_stateText;
    bool m_loggedIn = false;

private:
    struct HeldFrame
    {
        int type = 0;
        QByteArray body;
        qint64 key = -1; // heldKey
    };
    // The kind of state a frame carries, for the frame that replaces it
    // while both wait; -1 for a frame that replaces nothing.
    static qint64 heldKey(int type, const QByteArray &body);
    void dropHeld();

    void onReconnectTask();
    // (Re)starts the time-out task for the full bound from now.
    void armLoginTimeout();
    void onLoginTimeoutTask();
    void armAnswerTimeout(qint64 ms);
    void onAnswerTimeoutTask();

    const QTarnServer &m_server;
    const TarnLogin::Kind m_loginKind;
    QCoreTask m_reconnectTask;
    qint64 m_reconnectDelayMs = ReconnectDelayMs;
    QCoreTask m_loginTimeoutTask;
    qint64 m_loginTimeoutMs = LoginTimeoutMs;
    bool m_loginTimeoutArmed = false;
    bool m_loginSent = false;
    // What got no answer, for the error that a time-out reports; empty
    // otherwise.
    QString m_timeoutText;
    // The recorder has answered the login of the current socket.
    bool m_loginAnswered = false;
    std::vector<HeldFrame> m_held; // in the order sent
    QCoreTask m_answerTimeoutTask;
    qint64 m_answerTimeoutMs = AnswerTimeoutMs;
    bool m_answerAwaited = false;
    qint64 m_probeTimeoutMs = ProbeTimeoutMs;
    bool m_probing = false;
    // When the awaited answer is due (m_clock); the task, armed for the
    // bound, checks it, so that an answer need not re-arm it.
    qint64 m_answerDueMs = 0;
    std::function<qint64()> m_clock;
};

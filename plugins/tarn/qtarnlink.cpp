/*
 * Drives one socket's session through three tasks: reconnect, login time-out and answer time-out.
 * A connect starts with startLoginTimeout; the Connected state sends the login, applyLoginResult
 * records the answer and flushHeld releases the frames that send() kept back. After that,
 * expectAnswer and answerReceived move a deadline which the answer task checks, probing the
 * recorder before it gives up. Both time-outs store their text in m_timeoutText and call timedOut,
 * and the Error state that follows shows that text.
 */
#include "plugins/tarn/qtarnlink.h"

#include "core/app/qcoreutils.h"
#include "core/network/ifmsgsocket.h"
#include "messages/qtarnrecords.h"
#include "plugins/tarn/tarnprotocol.h"

#include <algorithm>
#include <chrono>
#include <utility>

QTarnLink::QTarnLink(IfTaskScheduler *scheduler, const QTarnServer &server,
                     TarnLogin::Kind loginKind)
    : m_server(server), m_loginKind(loginKind), m_reconnectTask(scheduler),
      m_loginTimeoutTask(scheduler), m_answerTimeoutTask(scheduler), m_clock([] {
          // A steady clock keeps the deadlines unaffected by changes of the system time.
          return qint64(std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now().time_since_epoch())
                            .count());
      })
{ }

void QTarnLink::setAnswerClock(std::function<qint64()> clock)
{
    // An empty function is ignored, since calling one would throw at the next deadline.
    if (clock)
        m_clock = std::move(clock);
}

QTarnLink::~QTarnLink()
{
    // The tasks call methods of this object, so none may remain pending once it is gone.
    m_reconnectTask.cancel();
    m_loginTimeoutTask.cancel();
    m_answerTimeoutTask.cancel();
}

QString QTarnLink::socketStateText(int state)
{
    switch (state) {
    case QMsgSocketState::Idle:
        return QStringLiteral("Ready");
    case QMsgSocketState::Connecting:
        return QStringLiteral("Connecting...");
    case QMsgSocketState::Connected:
        return QStringLiteral("Connected");
    case QMsgSocketState::Closed:
        return QStringLiteral("Closed");
    default:
        return {};
    }
}

QString QTarnLink::host() const
{
    return QCoreUtils::compositeHost(m_server.address);
}

quint16 QTarnLink::port() const
{
    const quint16 base = quint16(m_server.port);
    if (m_loginKind == TarnLogin::SecondSocket && !QCoreUtils::isCompositeName(m_server.address))
        return TarnProtocol::secondPort(base);
    return base;
}

void QTarnLink::applySocketState(int state)
{
    // Connected does not set the flag either: only an accepted login in applyLoginResult does.
    if (state != QMsgSocketState::Connected)
        m_loggedIn = false;
    if (state == QMsgSocketState::Closed || state == QMsgSocketState::Error) {
        stopLoginTimeout();
        stopAnswerTimeout();
    }
    if (state == QMsgSocketState::Error) {
        // The stored text is used up here, so a later socket error shows its own text again.
        m_stateText = m_timeoutText.isEmpty() ? socketErrorText() : std::exchange(m_timeoutText, {});
        return;
    }
    const QString text = socketStateText(state);
    // A state without a text leaves the previous one showing.
    if (!text.isEmpty())
        m_stateText = text;
    if (state == QMsgSocketState::Connected)
        sendLogin();
}

void QTarnLink::sendLogin()
{
    const TarnLogin::Frame login = TarnLogin::frame(m_server, m_loginKind);
    m_loginSent = true;
    // Written directly, because send() would hold the login back to wait for its own answer.
    writeFrame(login.type, login.body);
}

void QTarnLink::send(int type, const QByteArray &body)
{
    if (!hasSocket())
        return;
    if (m_loginAnswered) {
        writeFrame(type, body);
        return;
    }
    const qint64 key = heldKey(type, body);
    // The older frame is removed and the new one appended, so it also takes the later place in the
    // order. Two frame rates for channel 2 leave just the second; frames with key -1 all stay.
    if (key >= 0)
        std::erase_if(m_held, [key](const HeldFrame &held) { return held.key == key; });
    m_held.push_back({type, body, key});
}

void QTarnLink::flushHeld()
{
    if (!m_loggedIn)
        return;
    // Taken first: a frame written may report a failure that drops the rest.
    const std::vector<HeldFrame> held = std::exchange(m_held, {});
    for (const HeldFrame &frame : held)
        writeFrame(frame.type, frame.body);
}

void QTarnLink::dropHeld()
{
    m_held.clear();
}

qint64 QTarnLink::heldKey(int type, const QByteArray &body)
{
    // The type fills the upper 32 bits and the channel, if any, the lower ones, so equal channels
    // of different types never collide. The quint32 cast stops a negative first word from
    // spreading its sign into the type.
    switch (type) {
    case TarnFrameType::SendingSwitch:
    case TarnFrameType::ChannelMask:
    case TarnFrameType::AudioMask:
        return qint64(type) << 32;
    case TarnFrameType::PictureSize:
    case TarnFrameType::FrameRate:
    case TarnFrameType::ArchivePictureSize:
        // By the channel, the body's first word.
        return (qint64(type) << 32)
            | quint32(TarnProtocol::intAt(body.constData(), int(body.size()), 0));
    default:
        return -1;
    }
}

bool QTarnLink::applyLoginResult(qint32 result)
{
    // Must be set before stopLoginTimeout, which drops the held frames while the login counts as
    // unanswered.
    m_loginAnswered = true;
    stopLoginTimeout();
    m_loggedIn = result == TarnLoginReply::Connected;
    if (!m_loggedIn)
        dropHeld();
    const QString text = TarnProtocol::loginResultText(result);
    if (!text.isEmpty())
        m_stateText = text;
    return m_loggedIn;
}

void QTarnLink::startReconnect()
{
    // setMethod drops a reconnect still pending.
    m_reconnectTask.setMethod(this, &QTarnLink::onReconnectTask);
    m_reconnectTask.start(m_reconnectDelayMs);
}

void QTarnLink::cancelReconnect()
{
    m_reconnectTask.cancel();
}

void QTarnLink::onReconnectTask()
{
    reconnect();
}

void QTarnLink::setLoginTimeout(qint64 ms)
{
    m_loginTimeoutMs = qMax<qint64>(1, ms);
    if (m_loginTimeoutArmed)
        armLoginTimeout();
}

void QTarnLink::startLoginTimeout()
{
    // From here send() holds frames again, and whatever waited for the previous socket is dropped
    // so that it cannot reach the new one.
    m_loginAnswered = false;
    dropHeld();
    stopAnswerTimeout();
    m_loginSent = false;
    m_timeoutText.clear();
    m_loginTimeoutArmed = true;
    armLoginTimeout();
}

void QTarnLink::armLoginTimeout()
{
    // setMethod drops a time-out still pending.
    m_loginTimeoutTask.setMethod(this, &QTarnLink::onLoginTimeoutTask);
    m_loginTimeoutTask.start(m_loginTimeoutMs);
}

void QTarnLink::stopLoginTimeout()
{
    m_loginTimeoutArmed = false;
    m_loginTimeoutTask.cancel();
    // Ended or let go of: nothing waits for this socket's login any more.
    if (!m_loginAnswered)
        dropHeld();
}

void QTarnLink::onLoginTimeoutTask()
{
    m_loginTimeoutArmed = false;
    m_timeoutText = m_loginSent ? QStringLiteral("No answer to the login")
                                : QStringLiteral("Connection timed out");
    timedOut(); // may delete this link
}

void QTarnLink::setAnswerTimeout(qint64 ms)
{
    m_answerTimeoutMs = qMax<qint64>(1, ms);
    // A probe under way keeps its own deadline; the new bound then applies from the next wait.
    if (m_answerAwaited && !m_probing) {
        m_answerDueMs = m_clock() + m_answerTimeoutMs;
        armAnswerTimeout(m_answerTimeoutMs);
    }
}

void QTarnLink::expectAnswer()
{
    // Further requests do not extend a running bound: with 15000 ms, requests at 0 and 10000 are
    // both due at 15000.
    if (m_answerAwaited && !m_probing)
        return;
    m_probing = false;
    m_answerAwaited = true;
    m_answerDueMs = m_clock() + m_answerTimeoutMs;
    armAnswerTimeout(m_answerTimeoutMs);
}

void QTarnLink::answerReceived(bool stillAwaited)
{
    m_probing = false;
    if (!stillAwaited) {
        stopAnswerTimeout();
        return;
    }
    // The task armed already finds the later deadline and waits on.
    m_answerDueMs = m_clock() + m_answerTimeoutMs;
    // Example with a 15000 ms bound: a part arriving at 6000 moves the deadline to 21000; the task
    // still wakes at 15000, finds 6000 left and arms itself for that.
    if (!m_answerAwaited) {
        m_answerAwaited = true;
        armAnswerTimeout(m_answerTimeoutMs);
    }
}

bool QTarnLink::probeAnswered()
{
    if (!m_probing)
        return false;
    // Stopped before the callback, because onProbeAnswered may call expectAnswer, and stopping
    // afterwards would cancel that new wait.
    stopAnswerTimeout();
    onProbeAnswered();
    return true;
}

void QTarnLink::giveUp()
{
    stopAnswerTimeout();
    m_timeoutText = noAnswerText();
    timedOut(); // may delete this link
}

void QTarnLink::stopAnswerTimeout()
{
    m_answerAwaited = false;
    m_probing = false;
    m_answerTimeoutTask.cancel();
}

void QTarnLink::armAnswerTimeout(qint64 ms)
{
    // setMethod drops a time-out still pending.
    m_answerTimeoutTask.setMethod(this, &QTarnLink::onAnswerTimeoutTask);
    m_answerTimeoutTask.start(qMax<qint64>(1, ms));
}

void QTarnLink::onAnswerTimeoutTask()
{
    if (!m_answerAwaited)
        return;
    const qint64 now = m_clock();
    qint64 left = m_answerDueMs - now;
    // Bytes still arriving (a large frame over a thin link) are an answer
    // coming: the bound runs from the last of them.
    const qint64 idle = receiveIdleMs();
    if (idle >= 0) {
        const qint64 bound = m_probing ? m_probeTimeoutMs : m_answerTimeoutMs;
        // Received bytes can only move the deadline later. If the last came 4000 ms ago and the
        // bound is 15000, 11000 ms remain.
        if (bound - idle > left) {
            left = bound - idle;
            m_answerDueMs = now + left;
        }
    }
    if (left > 0) {
        armAnswerTimeout(left);
        return;
    }
    // Asked before probing, and not during a probe, whose own deadline decides.
    if (!m_probing && waitsUnasked()) {
        m_answerDueMs = m_clock() + m_answerTimeoutMs;
        armAnswerTimeout(m_answerTimeoutMs);
        return;
    }
    // m_probing is set only once the probe has gone out. With the default bounds, a recorder
    // silent from the request on fails after 15000 + 10000 = 25000 ms.
    if (!m_probing && sendProbe()) {
        m_probing = true;
        m_answerDueMs = m_clock() + m_probeTimeoutMs;
        armAnswerTimeout(m_probeTimeoutMs);
        return;
    }
    // The state is cleared and the text stored before timedOut, since no member may be touched
    // after it.
    m_answerAwaited = false;
    m_probing = false;
    m_timeoutText = noAnswerText();
    timedOut(); // may delete this link
}

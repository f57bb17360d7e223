/*
 * Runs a simulated recorder on two neighbouring loopback ports, with one background thread for its
 * sockets and timers. Each accepted connection becomes a session that reads length-prefixed frames
 * in a loop. For each frame, handleFrame updates the session's role and flags, answers logins and
 * object requests from the configuration, records the frame and then tells the extensions.
 * Configuration, session infos and recorded frames are shared with callers on other threads under
 * one mutex, while frames to send are posted to the loop. Start opens the ports and launches the
 * thread; stop closes everything and joins it, after which start may be called again.
 */
#include "tools/tarnsim/tarnsim.h"

#include "tools/tarnsim/tarnsimwire.h"

#include <boost/asio/bind_executor.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>

#include <QtCore/QMap>
#include <QtCore/QMutex>
#include <QtCore/QtEndian>

#include <algorithm>
#include <array>
#include <deque>
#include <map>
#include <optional>
#include <thread>
#include <utility>

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

namespace {

// Two little-endian 32-bit integers: the frame type, then the body length, which does not count
// these 8 bytes.
constexpr int HeaderSize = 8;
// Frames larger than this end the connection (a broken client).
constexpr int MaxBody = 64 * 1024 * 1024;
// When the record is full the oldest frame is dropped for each new one, so the newest 100000 stay
// available.
constexpr int MaxRecordedFrames = 100000;
constexpr int DefaultServerStatePeriodMs = 100;

// The answers and states the simulator works from. The loop reads it under Private::lock whenever
// it needs a value, so a change made while running takes effect from the next frame or timer tick.
struct Config
{
    // While unset, a login with any name and password is accepted.
    std::optional<QPair<QString, QString>> user;
    qint32 loginResult = 0;
    bool answerLogins = true;
    bool silentAfterLogin = false;
    qint32 replyCode = 0;
    QString recorderName;
    quint32 liveCameras = 0;
    quint32 archiveCameras = 0;
    quint32 audio = 0;
    quint32 inputs = 0;
    quint32 outputs = 0;
    QMap<int, QPair<QString, quint8>> cameras;
    QMap<int, QString> inputNames;
    QMap<int, QString> outputNames;
    QMap<int, QString> audioNames;
    // One bit per index, here and in the object masks above: index 5 is 1u << 5, or 32.
    quint32 inputStates = 0;
    quint32 outputStates = 0;
    quint32 wordA = 0;
    quint32 wordB = 0;
    // A period of zero or less, here and for the keep-alive, leaves that timer unarmed.
    int serverStatePeriodMs = DefaultServerStatePeriodMs;
    int keepAlivePeriodMs = 0;
};

// Checked before shifts such as 1u << index. The masks are 32 bits wide, so ChannelCount must not
// exceed 32 or those shifts would be undefined.
bool inRange(int index)
{
    return index >= 0 && index < TarnProtocol::ChannelCount;
}

} // namespace

// The state behind TarnSim. The io_context is declared before the acceptors, timers and sessions
// that refer to it, and members are destroyed in reverse order, so it outlives them; keep it
// first.
struct TarnSim::Private
{
    class Session;

    asio::io_context io;
    // Keeps io.run() from returning while no handler is pending; stop releases it so that the loop
    // can run dry.
    std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work;
    // Set by stop: a timer handler already queued must not re-arm, or the loop never ends.
    bool stopping = false;
    // The pending accept handler holds a reference to the acceptor inside this optional, so it may
    // be reset only after the thread has been joined.
    std::optional<tcp::acceptor> acceptor0;
    std::optional<tcp::acceptor> acceptor1;
    asio::steady_timer serverStateTimer{io};
    asio::steady_timer keepAliveTimer{io};
    std::thread thread;
    quint16 port = 0;
    QList<TarnSimExtension *> extensions;
    bool nagle = false; // set before start

    // Guards everything below; never held while calling an extension.
    mutable QMutex lock;
    Config config;
    QList<TarnSimFrame> frames;
    std::map<int, std::shared_ptr<Session>> sessions; // touched on the thread only
    std::map<int, TarnSimSessionInfo> infos;
    // The variant index each socket was last sent, by session and channel.
    std::map<int, std::map<int, int>> liveVariants;
    // Never reset, not even by stop, so an id is not reused when the simulator is started again.
    int nextId = 1;
    int accepted = 0;

    bool silentAfterLogin() const
    {
        QMutexLocker locker(&lock);
        return config.silentAfterLogin;
    }

    void accept(tcp::acceptor &acceptor, int portIndex);
    void handleFrame(const std::shared_ptr<Session> &session, int type, const QByteArray &body);
    void handleLogin(const std::shared_ptr<Session> &session, int type, const QByteArray &body);
    void answerObjectRequest(const std::shared_ptr<Session> &session, const QByteArray &body);
    void closed(Session *session);
    void forEach(TarnSimRole role, const std::function<void(Session &)> &work);
    void armServerState();
    void armKeepAlive();
    // Returns a copy taken under the lock. A session that has already been removed gives a
    // default-constructed info, so callers need no separate check for existence.
    TarnSimSessionInfo info(int id) const
    {
        QMutexLocker locker(&lock);
        auto it = infos.find(id);
        return it == infos.end() ? TarnSimSessionInfo{} : it->second;
    }
    // Runs the change with the lock held. The mutex is not recursive, so the callback must not
    // call info(), send a frame or do anything else that locks. An unknown id is ignored.
    void updateInfo(int id, const std::function<void(TarnSimSessionInfo &)> &change)
    {
        QMutexLocker locker(&lock);
        auto it = infos.find(id);
        if (it != infos.end())
            change(it->second);
    }
};

// One client connection, used on the loop thread. Its pending read and write handlers hold a
// shared pointer to it, so it stays alive after leaving the owner's map until the last of them has
// run. Role and login state are not kept here but looked up in the owner's infos, where other
// threads can read them too.
class TarnSim::Private::Session final : public TarnSimSession,
                                       public std::enable_shared_from_this<Session>
{
public:
    Session(Private *owner, tcp::socket socket, int id, int port)
        : m_owner(owner), m_socket(std::move(socket)), m_id(id), m_port(port),
          m_hangUpTimer(m_socket.get_executor()), m_pauseTimer(m_socket.get_executor())
    {}

    int id() const override { return m_id; }
    int port() const override { return m_port; }
    TarnSimRole role() const override { return m_owner->info(m_id).role; }
    bool isLoggedIn() const override { return m_owner->info(m_id).loggedIn; }

    void send(int type, const QByteArray &body) override { queue(type, body, 0, 1, 0); }

    void sendSlowly(int type, const QByteArray &body, int pieces, int intervalMs) override
    {
        queue(type, body, 0, pieces, intervalMs);
    }

    void sendAfter(int delayMs, int type, const QByteArray &body) override
    {
        // The handler owns the timer, which would otherwise be destroyed and cancelled when this
        // method returns. The session is held only weakly, so a long delay does not keep a closed
        // one alive.
        auto timer = std::make_shared<asio::steady_timer>(m_socket.get_executor());
        timer->expires_after(std::chrono::milliseconds(qMax(0, delayMs)));
        std::weak_ptr<Session> weak = weak_from_this();
        timer->async_wait([weak, timer, type, body](const boost::system::error_code &error) {
            if (auto self = weak.lock(); self && !error)
                self->send(type, body);
        });
    }

    void runAfter(int delayMs, std::function<void(TarnSimSession &)> work) override
    {
        auto timer = std::make_shared<asio::steady_timer>(m_socket.get_executor());
        timer->expires_after(std::chrono::milliseconds(qMax(0, delayMs)));
        std::weak_ptr<Session> weak = weak_from_this();
        timer->async_wait([weak, timer, work = std::move(work)](const boost::system::error_code &error) {
            // The checks are needed here because the callback gets the session itself; sendAfter
            // can leave the test for an open socket to queue(). After hangUp the socket is still
            // open, hence the extra look at m_ended.
            if (auto self = weak.lock(); self && !error && self->m_socket.is_open() && !self->m_ended)
                work(*self);
        });
    }

    // Queues the frame in `pieces` parts, the first `firstPauseMs` after what
    // is queued before it, the others `intervalMs` apart.
    void queue(int type, const QByteArray &body, int firstPauseMs, int pieces, int intervalMs)
    {
        // Tested when a frame is queued, not when it is written: frames already waiting still go
        // out after the recorder falls silent. The lookup takes the owner's lock once a login was
        // answered, so no caller may hold that lock while sending.
        if (!m_socket.is_open() || (m_loginAnswered && m_owner->silentAfterLogin()))
            return;
        QByteArray frame(HeaderSize, '\0');
        qToLittleEndian<qint32>(type, frame.data());
        qToLittleEndian<qint32>(qint32(body.size()), frame.data() + 4);
        frame += body;
        // A non-empty queue means that a write or a pause is in progress, and its handler will go
        // on to the new parts. Calling writeNext() then would start a second write on the same
        // socket and mix up the bytes.
        const bool idle = m_queue.empty();
        // The frame has at least the 8 header bytes, so the bounds are valid and no part is empty.
        // The part size is rounded up: 20 bytes in 3 pieces go as 7, 7 and 6. Rounding can also
        // give fewer parts than asked for: 9 bytes in 6 pieces have a size of 2 and go as 2, 2, 2,
        // 2 and 1.
        const qsizetype count = std::clamp<qsizetype>(pieces, 1, frame.size());
        const qsizetype size = (frame.size() + count - 1) / count;
        for (qsizetype at = 0; at < frame.size(); at += size)
            m_queue.push_back({frame.mid(at, size), qMax(0, at == 0 ? firstPauseMs : intervalMs)});
        if (idle)
            writeNext();
    }

    // The login was answered: a silent recorder sends nothing more.
    void setLoginAnswered() { m_loginAnswered = true; }

    // Closes the socket but does not take the session off the owner's lists. That follows when the
    // cancelled read, or the check after handleFrame, reaches end(). A second call finds the
    // socket closed and does nothing more.
    void close() override
    {
        m_hangUpTimer.cancel();
        m_pauseTimer.cancel();
        if (!m_socket.is_open())
            return;
        boost::system::error_code ignored;
        m_socket.shutdown(tcp::socket::shutdown_both, ignored);
        m_socket.close(ignored);
    }

    // Ends the stream the way a recorder does: the peer reads the end of the
    // stream even when bytes it sent are still unread here (closing at once
    // would reset the connection instead). The session leaves the simulator's
    // lists at once; its socket drains what still comes until the peer closes,
    // or for at most a few seconds.
    void hangUp()
    {
        if (!m_socket.is_open() || m_ended)
            return;
        // The owner's map may hold the last other reference, and closed() erases it; this pointer,
        // then the timer handler, keeps the session alive meanwhile.
        auto self = shared_from_this();
        boost::system::error_code ignored;
        m_socket.shutdown(tcp::socket::shutdown_send, ignored);
        // Set before closed() so that the read loop only drains from here on and end() does not
        // report the session a second time.
        m_ended = true;
        m_owner->closed(this);
        m_hangUpTimer.expires_after(std::chrono::seconds(3));
        m_hangUpTimer.async_wait([self](const boost::system::error_code &error) {
            if (!error)
                self->close();
        });
    }

    // Separate from the constructor because shared_from_this() works only once a shared_ptr owns
    // the session.
    void start() { readHeader(); }

private:
    // First half of the read loop: header, body, handling, then the next header. One read is
    // pending at a time, so m_header and m_body can be reused for each frame.
    void readHeader()
    {
        auto self = shared_from_this();
        asio::async_read(m_socket, asio::buffer(m_header),
                         [self](const boost::system::error_code &error, std::size_t) {
                             if (error)
                                 return self->end();
                             const qint32 type = qFromLittleEndian<qint32>(self->m_header.data());
                             const qint32 length =
                                 qFromLittleEndian<qint32>(self->m_header.data() + 4);
                             // Checked before readBody allocates: the length comes from the peer,
                             // and a negative one would otherwise turn into a huge size_t.
                             if (length < 0 || length > MaxBody)
                                 return self->end();
                             self->readBody(type, length);
                         });
    }

    void readBody(int type, int length)
    {
        // Assigning a new array leaves the previous frame's bytes to the record, which shares them
        // with the old one. A length of zero is allowed: the read completes at once and the frame
        // is handled with an empty body.
        m_body = QByteArray(length, '\0');
        auto self = shared_from_this();
        asio::async_read(m_socket, asio::buffer(m_body.data(), size_t(length)),
                         [self, type](const boost::system::error_code &error, std::size_t) {
                             if (error)
                                 return self->end();
                             if (!self->m_ended) // a hung-up session only drains
                                 self->m_owner->handleFrame(self, type, self->m_body);
                             // Handling the frame may have closed the socket, for instance from an
                             // extension. No read is pending at that moment to report it, so end()
                             // is called directly.
                             if (self->m_socket.is_open())
                                 self->readHeader();
                             else
                                 self->end();
                         });
    }

    // Writes the front of the queue and calls itself again until the queue is empty. The queue
    // must not be empty on entry.
    void writeNext()
    {
        auto self = shared_from_this();
        // The pause is set to zero as it is read, so the call made by the timer goes on to write
        // instead of waiting again.
        if (const int pause = std::exchange(m_queue.front().pauseMs, 0); pause > 0) {
            m_pauseTimer.expires_after(std::chrono::milliseconds(pause));
            m_pauseTimer.async_wait([self](const boost::system::error_code &error) {
                if (!error && self->m_socket.is_open())
                    self->writeNext();
            });
            return;
        }
        // The buffer points into the front element, which therefore stays queued until the write
        // has completed. Frames added meanwhile do no harm, since push_back on a deque leaves
        // references to its elements valid.
        asio::async_write(m_socket, asio::buffer(m_queue.front().bytes.constData(),
                                                 size_t(m_queue.front().bytes.size())),
                          [self](const boost::system::error_code &error, std::size_t) {
                              if (error) {
                                  // Drops the remaining parts without ending the session; the read
                                  // side notices the lost connection and calls end().
                                  self->m_queue.clear();
                                  return;
                              }
                              self->m_queue.pop_front();
                              if (!self->m_queue.empty())
                                  self->writeNext();
                          });
    }

    // Single exit of the read loop, reached on end of stream, a read error, a bad length or a
    // socket closed while handling a frame. The m_ended flag makes sure that closed() runs once
    // per session, whether hangUp or end comes first.
    void end()
    {
        if (m_ended) {
            close(); // a hung-up session: the peer has closed too
            return;
        }
        m_ended = true;
        close();
        m_owner->closed(this);
    }

    Private *const m_owner;
    // Must stay declared before the two timers: members are initialised in this order, and the
    // timers take their executor from the socket.
    tcp::socket m_socket;
    const int m_id;
    const int m_port;
    std::array<char, HeaderSize> m_header{};
    QByteArray m_body;
    struct Out
    {
        QByteArray bytes;
        int pauseMs = 0; // before writing these bytes
    };
    // Parts waiting to be written; the front one is in progress or in its pause.
    std::deque<Out> m_queue;
    asio::steady_timer m_hangUpTimer;
    asio::steady_timer m_pauseTimer;
    bool m_ended = false;
    bool m_loginAnswered = false;
};

// Accepts one connection and then calls itself for the next. The port index, 0 or 1, is kept in
// the session and its info. An error ends the chain for this acceptor.
void TarnSim::Private::accept(tcp::acceptor &acceptor, int portIndex)
{
    acceptor.async_accept([this, &acceptor, portIndex](const boost::system::error_code &error,
                                                       tcp::socket socket) {
        if (error)
            return; // closed by stop
        if (!nagle)
            socket.set_option(tcp::no_delay(true));
        std::shared_ptr<Session> session;
        {
            // Session and info are added under one lock, so another thread never sees one without
            // the other. The info starts with its default role until a login sets it.
            QMutexLocker locker(&lock);
            const int id = nextId++;
            ++accepted;
            session = std::make_shared<Session>(this, std::move(socket), id, portIndex);
            sessions[id] = session;
            TarnSimSessionInfo info;
            info.id = id;
            info.port = portIndex;
            infos[id] = info;
        }
        session->start();
        accept(acceptor, portIndex);
    });
}

// Removes a session from all the lists. Extensions are told first, so role() and isLoggedIn()
// still give the session's last state in onClosed, and without the lock, because those two take it
// themselves.
void TarnSim::Private::closed(Session *session)
{
    for (TarnSimExtension *extension : extensions)
        extension->onClosed(*session);
    QMutexLocker locker(&lock);
    infos.erase(session->id());
    liveVariants.erase(session->id());
    sessions.erase(session->id()); // may destroy the session: nothing of it is used afterwards
}

// Collects the matching sessions under the lock and calls the work after releasing it. The work
// may therefore send, which can lock, or hang up, which erases from the map being searched here.
// The copied pointers keep each session alive until the loop is done.
void TarnSim::Private::forEach(TarnSimRole role, const std::function<void(Session &)> &work)
{
    QList<std::shared_ptr<Session>> matching;
    {
        QMutexLocker locker(&lock);
        for (const auto &[id, session] : sessions) {
            auto it = infos.find(id);
            if (it != infos.end() && it->second.role == role)
                matching.append(session);
        }
    }
    for (const auto &session : matching)
        work(*session);
}

// Applies a frame in a fixed order: change the state and answer, record the frame, then call the
// extensions. By the time a frame shows up in the record, or an extension sees it, the session's
// info already reflects it. Unknown types change nothing but are still recorded and passed on.
void TarnSim::Private::handleFrame(const std::shared_ptr<Session> &session, int type,
                                   const QByteArray &body)
{
    const TarnSimSessionInfo before = info(session->id());
    switch (type) {
    case TarnFrameType::RelayLogin:
    case TarnFrameType::Login:
    case TarnFrameType::Login2:
        handleLogin(session, type, body);
        break;
    case TarnFrameType::ObjectRequest:
        if (before.loggedIn)
            answerObjectRequest(session, body);
        break;
    // The sending flag and the channel mask are stored whether or not the session is logged in;
    // the live senders check both them and the login for each picture.
    case TarnFrameType::SendingSwitch:
        updateInfo(session->id(), [&](TarnSimSessionInfo &info) {
            info.sending = TarnSimWire::word(body, 0) != 0;
        });
        break;
    case TarnFrameType::ChannelMask:
        updateInfo(session->id(), [&](TarnSimSessionInfo &info) {
            info.channelMask = quint32(TarnSimWire::word(body, 0));
        });
        break;
    // Words 0, 1 and 2 are the channel, width and height. The size is remembered per channel and
    // later picks the variant in liveVariantFor.
    case TarnFrameType::PictureSize: {
        const int channel = TarnSimWire::word(body, 0);
        if (inRange(channel))
            updateInfo(session->id(), [&](TarnSimSessionInfo &info) {
                info.pictureSizes[channel] =
                    QSize(TarnSimWire::word(body, 1), TarnSimWire::word(body, 2));
            });
        break;
    }
    case TarnFrameType::OutputSwitch: {
        const TarnOutputRecord record = TarnSimWire::outputSwitch(body);
        if (before.loggedIn && inRange(record.index)) {
            // The recorder switches the output and reports the new state.
            const bool on = record.state != 0;
            {
                QMutexLocker locker(&lock);
                if (on)
                    config.outputStates |= 1u << record.index;
                else
                    config.outputStates &= ~(1u << record.index);
            }
            const QByteArray event = TarnSimWire::event(
                on ? TarnEventRecord::OutputOn : TarnEventRecord::OutputOff, record.index);
            // Goes to the Command1 sessions, not just back to the sender, so each of them learns
            // of the new state. The lock was released above because sending may take it.
            forEach(TarnSimRole::Command1,
                    [&](Session &s) { s.send(TarnFrameType::Event, event); });
        }
        break;
    }
    case TarnFrameType::AfterLogin36:
    case TarnFrameType::AudioMask:
    case TarnFrameType::AfterLogin41:
    case TarnFrameType::AfterLogin1020:
        // A session that logged in as Second becomes Command1 with the first of these frames.
        // Until then it gets no events and no server state, as both are sent by role.
        if (before.role == TarnSimRole::Second)
            updateInfo(session->id(),
                       [](TarnSimSessionInfo &info) { info.role = TarnSimRole::Command1; });
        break;
    default:
        break;
    }
    // Recorded with the role the frame gave the session (a login its new role).
    {
        QMutexLocker locker(&lock);
        // Drops the oldest entry before adding, which keeps the size at or below the limit.
        if (frames.size() >= MaxRecordedFrames)
            frames.removeFirst();
        auto it = infos.find(session->id());
        frames.append({session->id(), it == infos.end() ? before.role : it->second.role, type,
                       body});
    }
    for (TarnSimExtension *extension : extensions)
        extension->onFrame(*session, type, body);
}

// Works out the session's role, checks the credentials, stores the result and replies. Name, role
// and login state are stored even when answers are switched off; only the reply is left out then.
void TarnSim::Private::handleLogin(const std::shared_ptr<Session> &session, int type,
                                   const QByteArray &body)
{
    TarnSimRole role = TarnSimRole::Unknown;
    QString login;
    QString password;
    QString relayName;
    quint32 relayNumber = 0;
    quint8 flag = 0;
    const bool relay = type == TarnFrameType::RelayLogin;
    // The role of a relay login depends on its flag alone. A direct login takes it from the frame
    // type first: Login looks at the flag for Command0 or Media, and Login2 gives Second.
    if (relay) {
        const TarnSimWire::Login record = TarnSimWire::relayLogin(body);
        login = record.login;
        password = record.password;
        relayName = record.relayName;
        relayNumber = record.relayNumber;
        flag = record.flag;
        if (flag == TarnLoginRecord::FlagCommandSocket)
            role = TarnSimRole::Command0;
        else if (flag == TarnLoginRecord::FlagMedia)
            role = TarnSimRole::Media;
        else
            role = TarnSimRole::Second;
    } else {
        const TarnSimWire::Login record = TarnSimWire::login(body);
        login = record.login;
        password = record.password;
        if (type == TarnFrameType::Login) {
            flag = record.flag;
            role = flag == TarnLoginRecord::FlagCommandSocket ? TarnSimRole::Command0
                                                              : TarnSimRole::Media;
        } else {
            role = TarnSimRole::Second;
        }
    }

    TarnLoginReply reply;
    bool answer = true;
    {
        QMutexLocker locker(&lock);
        answer = config.answerLogins;
        // Wrong credentials give AccessDenied whatever result was configured. The configured
        // result applies to accepted credentials, so a login can also be made to fail with a
        // matching name and password.
        const bool accepted = !config.user
            || (config.user->first == login && config.user->second == password);
        reply.result = accepted ? config.loginResult : TarnLoginReply::AccessDenied;
        reply.liveCameraMask = config.liveCameras;
        reply.archiveCameraMask = config.archiveCameras;
        reply.inputMask = config.inputs;
        reply.outputMask = config.outputs;
        reply.audioMask = config.audio;
        reply.replyCode = config.replyCode;
        reply.recorderName = config.recorderName;
        auto it = infos.find(session->id());
        if (it != infos.end()) {
            TarnSimSessionInfo &info = it->second;
            info.role = role;
            info.relay = relay;
            info.login = login;
            info.relayName = relayName;
            info.relayNumber = relayNumber;
            info.flag = flag;
            // Only a Connected result counts as logged in. Any other, also on a repeated login,
            // leaves object requests unanswered and keeps live pictures and the periodic frames
            // away from the session.
            info.loggedIn = reply.result == TarnLoginReply::Connected;
        }
    }
    if (!answer)
        return;
    const int replyType = role == TarnSimRole::Second ? TarnFrameType::LoginReply2
                                                      : TarnFrameType::LoginReply;
    // The order matters: with silentAfterLogin set, marking the login as answered first would make
    // queue() drop this very reply.
    session->send(replyType, TarnSimWire::loginReply(reply));
    session->setLoginAnswered();
}

// Answers a request for one object's name or for the state masks. A request gets no reply when its
// index is out of range or its object is not in the configured masks.
void TarnSim::Private::answerObjectRequest(const std::shared_ptr<Session> &session,
                                           const QByteArray &body)
{
    const TarnObjectRequest request = TarnSimWire::objectRequest(body);
    const int index = request.index;
    if (!inRange(index))
        return;
    // Works on a copy so that the lock is free again before send(), which may take it.
    QMutexLocker locker(&lock);
    const Config c = config;
    locker.unlock();
    const quint32 bit = 1u << index;
    switch (request.kind) {
    case TarnObjectRequest::Camera:
        // One mask is enough, live or archive. A camera that is in a mask but was never given a
        // name is answered with an empty name and zero flags.
        if ((c.liveCameras | c.archiveCameras) & bit) {
            const auto camera = c.cameras.value(index);
            session->send(TarnFrameType::CameraRecord,
                          TarnSimWire::cameraRecord(index, camera.second, camera.first));
        }
        break;
    case TarnObjectRequest::Input:
        if (c.inputs & bit)
            session->send(TarnFrameType::InputName,
                          TarnSimWire::nameRecord(index, c.inputNames.value(index)));
        break;
    case TarnObjectRequest::Output:
        if (c.outputs & bit)
            session->send(TarnFrameType::OutputName,
                          TarnSimWire::nameRecord(index, c.outputNames.value(index)));
        break;
    case TarnObjectRequest::Audio:
        if (c.audio & bit)
            session->send(TarnFrameType::AudioName,
                          TarnSimWire::audioName(index, c.audioNames.value(index)));
        break;
    // Does not depend on the object the index names, but the index must still have passed the
    // range check above.
    case TarnObjectRequest::AfterLogin:
        session->send(TarnFrameType::StateMasks,
                      TarnSimWire::stateMasks(c.inputStates, c.outputStates));
        break;
    default:
        break;
    }
}

// Restarts the timer with the period now configured. It arms a single wait and its handler arms
// the next, so a new period or a stop is picked up at each round. Run it on the loop thread, or
// before that thread exists, as start does.
void TarnSim::Private::armServerState()
{
    int period;
    {
        QMutexLocker locker(&lock);
        period = config.serverStatePeriodMs;
    }
    serverStateTimer.cancel();
    if (period <= 0 || stopping)
        return;
    serverStateTimer.expires_after(std::chrono::milliseconds(period));
    serverStateTimer.async_wait([this](const boost::system::error_code &error) {
        // Set when the wait was cancelled by a new arm or by stop; re-arming here would leave two
        // chains running.
        if (error)
            return;
        QByteArray body;
        {
            QMutexLocker locker(&lock);
            body = TarnSimWire::serverState(config.wordA, config.wordB);
        }
        forEach(TarnSimRole::Command1, [&](Session &s) {
            if (s.isLoggedIn())
                s.send(TarnFrameType::ServerState, body);
        });
        armServerState();
    });
}

// Works like armServerState, but for the Command0 sessions and with its own timer and period.
// Sessions that are not logged in are skipped.
void TarnSim::Private::armKeepAlive()
{
    int period;
    {
        QMutexLocker locker(&lock);
        period = config.keepAlivePeriodMs;
    }
    keepAliveTimer.cancel();
    if (period <= 0 || stopping)
        return;
    keepAliveTimer.expires_after(std::chrono::milliseconds(period));
    keepAliveTimer.async_wait([this](const boost::system::error_code &error) {
        if (error)
            return;
        forEach(TarnSimRole::Command0, [](Session &s) {
            if (s.isLoggedIn())
                s.send(TarnFrameType::KeepAlive, TarnSimWire::words({0}));
        });
        armKeepAlive();
    });
}

// ---- TarnSim ----

TarnSim::TarnSim() : d(std::make_unique<Private>()) {}

// The thread has to be joined before the private data goes: its handlers use that data, and
// destroying a joinable std::thread terminates the program.
TarnSim::~TarnSim()
{
    stop();
}

bool TarnSim::start()
{
    return start(0);
}

// Opens port N for index 0 and N + 1 for index 1, then starts the loop. Base 0 lets the system
// choose N, and port() tells which it was. When already running it returns true and ignores the
// argument.
bool TarnSim::start(quint16 basePort)
{
    if (d->thread.joinable())
        return true;
    // The last port has no neighbour above it.
    if (basePort == 65535)
        return false;
    const auto loopback = asio::ip::make_address("127.0.0.1");
    // Two neighbouring ports are needed: take one from the system and try the
    // one above it, a few times (a given base port is tried once).
    const int attempts = basePort ? 1 : 50;
    // Suppose the system gives 40000 and 40001 is taken: both local acceptors close at the end of
    // the round, and the next one asks for a new port. Neither acceptor is stored until both are
    // listening, so testing acceptor1 is enough.
    for (int attempt = 0; attempt < attempts && !d->acceptor1; ++attempt) {
        boost::system::error_code error;
        tcp::acceptor first(d->io);
        first.open(tcp::v4(), error);
        // Always: a restart on the same ports must not wait for the
        // connections of this run to leave TIME_WAIT.
        if (!error)
            first.set_option(asio::socket_base::reuse_address(true), error);
        if (!error)
            first.bind(tcp::endpoint(loopback, basePort), error);
        // A failure on the first port ends the search at once; trouble with the second port or
        // with listening only ends this round.
        if (error)
            return false;
        const quint16 base = first.local_endpoint().port();
        if (base == 65535)
            continue;
        tcp::acceptor second(d->io);
        second.open(tcp::v4(), error);
        if (!error)
            second.set_option(asio::socket_base::reuse_address(true), error);
        if (!error)
            second.bind(tcp::endpoint(loopback, quint16(base + 1)), error);
        if (error)
            continue;
        first.listen(asio::socket_base::max_listen_connections, error);
        if (!error)
            second.listen(asio::socket_base::max_listen_connections, error);
        if (error)
            continue;
        d->port = base;
        d->acceptor0.emplace(std::move(first));
        d->acceptor1.emplace(std::move(second));
    }
    if (!d->acceptor1)
        return false;
    // The accepts and timers are set up before the thread starts, so nothing else touches the
    // loop's objects yet.
    d->accept(*d->acceptor0, 0);
    d->accept(*d->acceptor1, 1);
    d->armServerState();
    d->armKeepAlive();
    d->work.emplace(d->io.get_executor());
    d->thread = std::thread([this] { d->io.run(); });
    return true;
}

// Shuts down on the loop thread, waits for it and resets what start needs. Configuration, recorded
// frames and the accepted count survive, so they can still be read afterwards. It must not be
// called from an extension or a runAfter callback, because the thread cannot join itself.
void TarnSim::stop()
{
    if (!d->thread.joinable())
        return;
    // Sockets and timers are used without a lock on the loop thread, so they have to be closed
    // there too.
    asio::post(d->io, [this] {
        boost::system::error_code ignored;
        d->stopping = true;
        d->serverStateTimer.cancel();
        d->keepAliveTimer.cancel();
        if (d->acceptor0)
            d->acceptor0->close(ignored);
        if (d->acceptor1)
            d->acceptor1->close(ignored);
        std::map<int, std::shared_ptr<Private::Session>> sessions;
        {
            QMutexLocker locker(&d->lock);
            sessions = d->sessions;
        }
        // Closing cancels each pending read, whose handler then runs end() and closed();
        // extensions thus get onClosed before join returns.
        for (auto &[id, session] : sessions)
            session->close();
        // Without the guard, run() returns as soon as the last handler is done. Delayed sends
        // still waiting, and a hung-up session that is still draining, count as handlers, so join
        // waits for them.
        d->work.reset();
    });
    d->thread.join();
    // Ready for another start.
    d->acceptor0.reset();
    d->acceptor1.reset();
    // An io_context that ran out of work stays stopped, and run() would return at once on the next
    // start without this.
    d->io.restart();
    d->stopping = false;
    QMutexLocker locker(&d->lock);
    d->sessions.clear();
    d->infos.clear();
}

quint16 TarnSim::port() const
{
    return d->port;
}

// Ignored for null and while running, because the loop walks this list without a lock. Only the
// pointer is kept and nothing here deletes it, so the extension has to live until the simulator
// has stopped.
void TarnSim::addExtension(TarnSimExtension *extension)
{
    if (extension && !d->thread.joinable())
        d->extensions.append(extension);
}

void TarnSim::setUser(const QString &login, const QString &password)
{
    QMutexLocker locker(&d->lock);
    d->config.user = qMakePair(login, password);
}

// Used for accepted credentials only; wrong ones are answered with AccessDenied regardless.
void TarnSim::setLoginResult(qint32 result)
{
    QMutexLocker locker(&d->lock);
    d->config.loginResult = result;
}

// Read without the lock for each accepted socket, so call it before start. Connections get
// no_delay unless this is on, which lets the small parts of sendSlowly leave separately.
void TarnSim::setNagle(bool on)
{
    d->nagle = on;
}

void TarnSim::setAnswerLogins(bool answer)
{
    QMutexLocker locker(&d->lock);
    d->config.answerLogins = answer;
}

void TarnSim::setSilentAfterLogin(bool silent)
{
    QMutexLocker locker(&d->lock);
    d->config.silentAfterLogin = silent;
}

void TarnSim::setReplyCode(qint32 code)
{
    QMutexLocker locker(&d->lock);
    d->config.replyCode = code;
}

void TarnSim::setRecorderName(const QString &name)
{
    QMutexLocker locker(&d->lock);
    d->config.recorderName = name;
}

// Clients get the masks in the login reply, so a change reaches a connected one only when it logs
// in again. Object requests use the new masks at once.
void TarnSim::setCameraMasks(quint32 live, quint32 archive)
{
    QMutexLocker locker(&d->lock);
    d->config.liveCameras = live;
    d->config.archiveCameras = archive;
}

// Stores the name and flags only. The camera is answered for once its bit is also in one of the
// masks given to setCameraMasks.
void TarnSim::setCamera(int channel, const QString &name, quint8 flags)
{
    QMutexLocker locker(&d->lock);
    d->config.cameras[channel] = qMakePair(name, flags);
}

void TarnSim::setObjectMasks(quint32 audio, quint32 inputs, quint32 outputs)
{
    QMutexLocker locker(&d->lock);
    d->config.audio = audio;
    d->config.inputs = inputs;
    d->config.outputs = outputs;
}

void TarnSim::setInputName(int index, const QString &name)
{
    QMutexLocker locker(&d->lock);
    d->config.inputNames[index] = name;
}

void TarnSim::setOutputName(int index, const QString &name)
{
    QMutexLocker locker(&d->lock);
    d->config.outputNames[index] = name;
}

void TarnSim::setAudioName(int index, const QString &name)
{
    QMutexLocker locker(&d->lock);
    d->config.audioNames[index] = name;
}

// Zero or less turns the frames off. The re-arm is posted because the timer belongs to the loop
// thread; before start the stored value is enough, as start arms the timer itself.
void TarnSim::setServerStatePeriod(int ms)
{
    {
        QMutexLocker locker(&d->lock);
        d->config.serverStatePeriodMs = ms;
    }
    if (d->thread.joinable())
        asio::post(d->io, [this] { d->armServerState(); });
}

void TarnSim::setServerStateWords(quint32 wordA, quint32 wordB)
{
    QMutexLocker locker(&d->lock);
    d->config.wordA = wordA;
    d->config.wordB = wordB;
}

void TarnSim::setKeepAlivePeriod(int ms)
{
    {
        QMutexLocker locker(&d->lock);
        d->config.keepAlivePeriodMs = ms;
    }
    if (d->thread.joinable())
        asio::post(d->io, [this] { d->armKeepAlive(); });
}

// Stores the bit and sends the event to the Command1 sessions. The event goes out even when the
// state was already the same. An index out of range is ignored, and before start only the bit
// changes.
void TarnSim::setInputState(int index, bool active)
{
    if (!inRange(index))
        return;
    {
        QMutexLocker locker(&d->lock);
        if (active)
            d->config.inputStates |= 1u << index;
        else
            d->config.inputStates &= ~(1u << index);
    }
    sendToRole(
        TarnSimRole::Command1, TarnFrameType::Event,
        TarnSimWire::event(active ? TarnEventRecord::InputOn : TarnEventRecord::InputOff, index));
}

// Same effect as an OutputSwitch frame from a client, but without needing a logged-in session.
void TarnSim::setOutputState(int index, bool on)
{
    if (!inRange(index))
        return;
    {
        QMutexLocker locker(&d->lock);
        if (on)
            d->config.outputStates |= 1u << index;
        else
            d->config.outputStates &= ~(1u << index);
    }
    sendToRole(
        TarnSimRole::Command1, TarnFrameType::Event,
        TarnSimWire::event(on ? TarnEventRecord::OutputOn : TarnEventRecord::OutputOff, index));
}

quint32 TarnSim::inputStates() const
{
    QMutexLocker locker(&d->lock);
    return d->config.inputStates;
}

quint32 TarnSim::outputStates() const
{
    QMutexLocker locker(&d->lock);
    return d->config.outputStates;
}

// The masks are read at the time of the call, so a change made before the loop sends them is not
// included.
void TarnSim::sendStateMasks()
{
    QByteArray body;
    {
        QMutexLocker locker(&d->lock);
        body = TarnSimWire::stateMasks(d->config.inputStates, d->config.outputStates);
    }
    sendToRole(TarnSimRole::Command0, TarnFrameType::StateMasks, body);
}

void TarnSim::sendStatusText(const QString &text)
{
    sendToRole(TarnSimRole::Command0, TarnFrameType::StatusText, TarnSimWire::statusText(text));
}

// Sends one prepared frame to the Command0 sessions that are logged in, have switched sending on
// and want the channel. The conditions are checked on the loop thread, when the frame is really
// sent.
void TarnSim::sendLiveFrame(const TarnFrameHeader &header, const QByteArray &payload)
{
    const QByteArray body = TarnSimWire::liveHeader(header) + payload;
    const int channel = header.channel;
    post([this, body, channel] {
        d->forEach(TarnSimRole::Command0, [&](Private::Session &s) {
            const TarnSimSessionInfo info = d->info(s.id());
            // For channel 3 the mask 8 gives (8 >> 3) & 1 = 1, so the frame is sent. A channel
            // outside the range has no bit to test and goes to every logged-in session that has
            // sending on; the order of the test also avoids an invalid shift.
            const bool wanted = !inRange(channel) || (info.channelMask >> channel) & 1u;
            if (info.loggedIn && info.sending && wanted)
                s.send(TarnFrameType::MediaFrame, body);
        });
    });
}

void TarnSim::sendLivePicture(int channel, int format, int width, int height,
                              const QByteArray &coded, bool key, qint64 recorderTime,
                              const QStringList &metadata)
{
    const QByteArray meta = metadata.isEmpty() ? QByteArray() : TarnSimWire::metadata(metadata);
    const QByteArray payload = TarnSimWire::mediaPart(format, width, height, coded) + meta;
    TarnFrameHeader header;
    header.time = recorderTime;
    header.channel = quint8(channel);
    header.flags = key ? TarnFrameHeader::FlagKey1 : 0;
    // The metadata follows the picture and is counted in both lengths: 1000 bytes of media part
    // and 40 of metadata give metaLength 40 and payloadLength 1040.
    header.metaLength = int(meta.size());
    header.payloadLength = int(payload.size());
    sendLiveFrame(header, payload);
}

// Offers one picture in several sizes, and each session gets the one that suits its requested
// size. The bodies are built once here and shared by the sessions. Variants must be ordered from
// largest to smallest, as liveVariantFor relies on it.
void TarnSim::sendLivePicture(int channel, int format, const QList<TarnSimLiveVariant> &variants,
                              bool key, qint64 recorderTime)
{
    if (variants.isEmpty() || !inRange(channel))
        return;
    QList<QByteArray> bodies;
    QList<QSize> sizes;
    for (const TarnSimLiveVariant &variant : variants) {
        const QByteArray payload =
            TarnSimWire::mediaPart(format, variant.width, variant.height, variant.coded);
        TarnFrameHeader header;
        header.time = recorderTime;
        header.channel = quint8(channel);
        header.flags = key ? TarnFrameHeader::FlagKey1 : 0;
        header.payloadLength = int(payload.size());
        bodies.append(TarnSimWire::liveHeader(header) + payload);
        sizes.append(QSize(variant.width, variant.height));
    }
    post([this, bodies, sizes, channel, key] {
        d->forEach(TarnSimRole::Command0, [&](Private::Session &s) {
            const TarnSimSessionInfo info = d->info(s.id());
            if (!info.loggedIn || !info.sending || !((info.channelMask >> channel) & 1u))
                return;
            // A session that never sent a PictureSize for this channel has an invalid size here,
            // which picks variant 0.
            const int choice = liveVariantFor(sizes, info.pictureSizes.value(channel));
            int index;
            {
                QMutexLocker locker(&d->lock);
                auto &sent = d->liveVariants[s.id()];
                auto it = sent.find(channel);
                // The choice changes only with a key picture. Other pictures build on earlier ones
                // of the same variant, so a new size request has to wait for the next key; until
                // then the session keeps the variant it was last sent.
                if (it == sent.end() || key)
                    it = sent.insert_or_assign(channel, choice).first;
                // The stored index may come from a call with more variants: an old choice of 2
                // becomes 1 when only two are given now.
                index = std::min(it->second, int(bodies.size()) - 1);
            }
            s.send(TarnFrameType::MediaFrame, bodies.at(index));
        });
    });
}

// Returns an index into sizes, which must be non-empty and sorted from largest to smallest. Index
// 0 is the answer when nothing was requested or nothing covers the request.
int TarnSim::liveVariantFor(const QList<QSize> &sizes, QSize wanted)
{
    // The smallest size that covers the request; the largest otherwise.
    int choice = 0;
    if (wanted.isEmpty())
        return choice;
    // The last match wins, which is the smallest in this order. With 1920x1080, 1280x720 and
    // 640x360, a request for 800x600 is covered by index 1 but not by index 2, so the result is 1.
    for (int i = 1; i < sizes.size(); ++i) {
        if (sizes.at(i).width() >= wanted.width() && sizes.at(i).height() >= wanted.height())
            choice = i;
    }
    return choice;
}

// The role is matched when the loop runs the work, not at the time of the call. Login state is not
// checked here.
void TarnSim::sendToRole(TarnSimRole role, int type, const QByteArray &body)
{
    post([this, role, type, body] {
        d->forEach(role, [&](Private::Session &s) { s.send(type, body); });
    });
}

// The session is looked up on the loop thread, as it may have gone since the call; an unknown id
// is silently dropped. The lock is released before send(), which may take it again.
void TarnSim::sendTo(int sessionId, int type, const QByteArray &body)
{
    post([this, sessionId, type, body] {
        std::shared_ptr<Private::Session> session;
        {
            QMutexLocker locker(&d->lock);
            auto it = d->sessions.find(sessionId);
            if (it != d->sessions.end())
                session = it->second;
        }
        if (session)
            session->send(type, body);
    });
}

// Uses hangUp, so clients read a normal end of stream and the sessions leave the lists at once.
void TarnSim::closeRole(TarnSimRole role)
{
    post([this, role] { d->forEach(role, [](Private::Session &s) { s.hangUp(); }); });
}

// Hands work to the loop thread. While the simulator is not running the work is dropped, not kept
// for the next start.
void TarnSim::post(std::function<void()> work)
{
    if (d->thread.joinable() && work)
        asio::post(d->io, std::move(work));
}

// A negative type returns the whole record, oldest first. The result is a copy and does not change
// as more frames arrive.
QList<TarnSimFrame> TarnSim::frames(int type) const
{
    QMutexLocker locker(&d->lock);
    if (type < 0)
        return d->frames;
    QList<TarnSimFrame> out;
    for (const TarnSimFrame &frame : d->frames) {
        if (frame.type == type)
            out.append(frame);
    }
    return out;
}

// Compares the role stored with each frame, which is the one the session had after the frame was
// handled. A login is thus counted under the role it led to, even if that role changed later.
int TarnSim::frameCount(int type, TarnSimRole role) const
{
    QMutexLocker locker(&d->lock);
    int count = 0;
    for (const TarnSimFrame &frame : d->frames) {
        if (frame.type == type && frame.role == role)
            ++count;
    }
    return count;
}

// Searches from the newest frame back. An empty result can mean no match or a frame without a
// body; frameCount tells them apart.
QByteArray TarnSim::lastBody(int type, TarnSimRole role) const
{
    QMutexLocker locker(&d->lock);
    for (auto it = d->frames.crbegin(); it != d->frames.crend(); ++it) {
        if (it->type == type && it->role == role)
            return it->body;
    }
    return {};
}

void TarnSim::clearFrames()
{
    QMutexLocker locker(&d->lock);
    d->frames.clear();
}

// Lists the connections still registered, in order of their ids. Sessions that were hung up are
// already gone, even while their sockets drain.
QList<TarnSimSessionInfo> TarnSim::sessions() const
{
    QMutexLocker locker(&d->lock);
    QList<TarnSimSessionInfo> out;
    for (const auto &[id, info] : d->infos)
        out.append(info);
    return out;
}

int TarnSim::sessionCount(TarnSimRole role) const
{
    QMutexLocker locker(&d->lock);
    int count = 0;
    for (const auto &[id, info] : d->infos) {
        if (info.role == role)
            ++count;
    }
    return count;
}

// Counts connections over the lifetime of the object: closed ones stay included and stop does not
// reset it. Comparing two readings shows whether a client has reconnected.
int TarnSim::acceptedCount() const
{
    QMutexLocker locker(&d->lock);
    return d->accepted;
}

#pragma once

// A simulated TARN recorder for tests: listens on 127.0.0.1 at a base port
// and the port above it and speaks the recorder's side of the protocol:
// logins (plain and relay), the answers to them, object requests, keep-alive
// and server-state frames, input and output states, live media frames, and
// whatever extensions add (archive, map, export, direct streams).
//
// Threading: the simulator runs its own thread with its own event loop.
// Every public operation is safe from any thread; the ones that send post the
// work to the simulator's thread and return at once. Extensions are called on
// the simulator's thread.

#include "plugins/tarn/tarnprotocol.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <memory>

// What a connection to the simulator turned out to be, by its login.
enum class TarnSimRole {
    Unknown, // not logged in yet
    Command0, // frame 3 with flag 0x42 (or relay number 1, flag 0x42): socket 0
    Media, // frame 3 with flag 0xC0 (or relay flag 0xC0): direct stream, map, panorama
    Second, // frame 20 (or relay flag 0): socket 1, archive playback or export
    Command1, // a Second that sent what only socket 1 sends (frames 36, 39, 41, 1020)
};

// A received frame.
struct TarnSimFrame
{
    int session = 0;
    TarnSimRole role = TarnSimRole::Unknown;
    int type = 0;
    QByteArray body;
};

// A snapshot of one open connection.
struct TarnSimSessionInfo
{
    int id = 0;
    int port = 0; // 0 the base port, 1 the port above
    TarnSimRole role = TarnSimRole::Unknown;
    bool loggedIn = false; // answered with result 0
    bool relay = false; // logged in with the relay record
    QString login;
    QString relayName;
    quint32 relayNumber = 0;
    quint8 flag = 0;
    bool sending = false; // frame 11 with 1
    quint32 channelMask = 0; // frame 13
    QMap<int, QSize> pictureSizes; // frame 44: the picture size asked for, by channel
};

// One coded live picture at one size; a camera's sizes share their key pictures.
struct TarnSimLiveVariant
{
    int width = 0;
    int height = 0;
    QByteArray coded;
};

// One connection, as extensions see it on the simulator's thread.
class TarnSimSession
{
public:
    virtual ~TarnSimSession() = default;
    virtual int id() const = 0;
    virtual int port() const = 0;
    virtual TarnSimRole role() const = 0;
    virtual bool isLoggedIn() const = 0;
    virtual void send(int type, const QByteArray &body) = 0;
    // The frame goes out in `pieces` parts `intervalMs` apart, as over a thin
    // link; what is sent after it waits behind it.
    virtual void sendSlowly(int type, const QByteArray &body, int pieces, int intervalMs) = 0;
    // The frame goes out `delayMs` from now; what is sent meanwhile goes out
    // before it (as an answer that takes the recorder long while it answers
    // other requests).
    virtual void sendAfter(int delayMs, int type, const QByteArray &body) = 0;
    // Runs `work` on the simulator's thread `delayMs` from now, with this
    // session, unless the session has ended by then.
    virtual void runAfter(int delayMs, std::function<void(TarnSimSession &)> work) = 0;
    virtual void close() = 0;
};

// Adds behaviour to the simulator (archive, map, export ...). Not owned.
class TarnSimExtension
{
public:
    virtual ~TarnSimExtension() = default;
    // Every received frame, after the simulator's own handling.
    virtual void onFrame(TarnSimSession &session, int type, const QByteArray &body) = 0;
    // The connection ended.
    virtual void onClosed(TarnSimSession &) {}
};

class TarnSim
{
public:
    TarnSim();
    ~TarnSim();
    TarnSim(const TarnSim &) = delete;
    TarnSim &operator=(const TarnSim &) = delete;

    // Listens on the base port (chosen by the system) and the port above it.
    bool start();
    // The same on a given base port (0: chosen by the system); false when
    // either port is taken.
    bool start(quint16 basePort);
    // Closes every connection and the listeners; joins the thread. A start
    // may follow, on the same base port as a restarted recorder would.
    void stop();
    quint16 port() const;

    // Extensions must be added before start and outlive the simulator's stop.
    void addExtension(TarnSimExtension *extension);
    // Before start: connections send with Nagle's algorithm on (as some
    // recorders do) instead of sending each write at once.
    void setNagle(bool on);

    // ---- what the recorder answers (takes effect for later frames) ----
    // With a user set, other credentials get result 1 ("Access denied").
    void setUser(const QString &login, const QString &password);
    // The result for accepted credentials (default 0).
    void setLoginResult(qint32 result);
    // When off, logins get no answer at all.
    void setAnswerLogins(bool answer);
    // When on, a recorder that answers the login and then nothing: a session
    // whose login was answered gets no frame at all any more (neither the
    // simulator's nor its extensions' nor sendTo's), whatever it asks.
    void setSilentAfterLogin(bool silent);
    void setReplyCode(qint32 code);
    void setRecorderName(const QString &name);
    void setCameraMasks(quint32 live, quint32 archive);
    void setCamera(int channel, const QString &name, quint8 flags = 0);
    void setObjectMasks(quint32 audio, quint32 inputs, quint32 outputs);
    void setInputName(int index, const QString &name);
    void setOutputName(int index, const QString &name);
    void setAudioName(int index, const QString &name);
    // Frame 43 to every socket 1 every `ms` (0: never; default 100).
    void setServerStatePeriod(int ms);
    void setServerStateWords(quint32 wordA, quint32 wordB);
    // Frame 10 to every socket 0 every `ms` (0: never; default 0).
    void setKeepAlivePeriod(int ms);

    // ---- actions ----
    // Changes an input's or output's state and reports it on every socket 1
    // (frame 10); a switch request (frame 22) does the same for outputs.
    void setInputState(int index, bool active);
    void setOutputState(int index, bool on);
    quint32 inputStates() const;
    quint32 outputStates() const;
    // Frame 7 with the current states to every socket 0.
    void sendStateMasks();
    void sendStatusText(const QString &text);
    // Frame 14 to every logged-in socket 0 that asked for the channel
    // (frame 13) and switched sending on (frame 11).
    void sendLiveFrame(const TarnFrameHeader &header, const QByteArray &payload);
    // A coded picture as a live frame: the media part, then the metadata.
    void sendLivePicture(int channel, int format, int width, int height, const QByteArray &coded,
                         bool key, qint64 recorderTime, const QStringList &metadata = {});
    // The same picture at several sizes, largest first: each socket gets the
    // smallest size that covers the picture size it asked for on the channel
    // (frame 44), the largest when none does or it asked for none. A socket
    // changes size only at a key picture, so its decoder never sees a
    // predicted picture of another size.
    void sendLivePicture(int channel, int format, const QList<TarnSimLiveVariant> &variants,
                         bool key, qint64 recorderTime);
    // Which of `sizes` (largest first) a socket asking for `wanted` gets.
    static int liveVariantFor(const QList<QSize> &sizes, QSize wanted);
    // A raw frame to every session of a role, or to one session.
    void sendToRole(TarnSimRole role, int type, const QByteArray &body);
    void sendTo(int sessionId, int type, const QByteArray &body);
    // Ends the connections of a role (the peer sees the end of the stream).
    void closeRole(TarnSimRole role);
    // Runs `work` on the simulator's thread.
    void post(std::function<void()> work);

    // ---- what happened ----
    QList<TarnSimFrame> frames(int type = -1) const;
    int frameCount(int type, TarnSimRole role) const;
    // The body of the last frame of that type from that role; empty when none.
    QByteArray lastBody(int type, TarnSimRole role) const;
    void clearFrames();
    QList<TarnSimSessionInfo> sessions() const;
    int sessionCount(TarnSimRole role) const;
    // Connections accepted since start (ended ones included).
    int acceptedCount() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

#pragma once

#include "plugins/tarn/tarnframeparser.h"

#include "core/app/qcoretask.h"
#include "plugins/tarn/qtarnsocketclient.h"

#include <QtCore/QString>
#include <QtCore/QtGlobal>

class IfApp;
class IfNetworkSocketFactory;
class IfTaskScheduler;
class QVideoChannelObserver1;
struct QTarnServer;

// The live pictures of one camera channel and one stream index (0 or 1) on a
// message socket of its own, apart from the recorder connection's command
// sockets. The connection opens it while the channel's stream has viewers and
// requests its close when the last one leaves; the socket then stays open for
// the close delay ("streamCloseDelay" seconds), so a viewer who comes back in
// time only flips the recorder's sending switch.
//
// The stream logs in at the base port (relay record behind a composite relay
// address), subscribes to its channel and hands every media frame to the
// channel's video observer. Its connection state is shown on the video stream
// and written to the core log.
//
// Threading: everything runs on the network thread (the connection's calls,
// the socket's callbacks and the close task); no lock. Lifetime: owned by the
// recorder connection for its whole life; the server record and the channel
// observer are the connection's and outlive the stream.
class QTarnVideoDirectStream final : public QTarnSocketClient
{
public:
    // Core option of the close delay, in seconds.
    static constexpr const char *CloseDelayOption = "streamCloseDelay";
    static constexpr qint64 DefaultCloseDelaySeconds = 10;

    QTarnVideoDirectStream(IfApp *app, IfTaskScheduler *scheduler, IfNetworkSocketFactory *sockets,
                           const QTarnServer &server, int channel, QVideoChannelObserver1 *observer,
                           int streamIndex);
    ~QTarnVideoDirectStream() override;

    QTarnVideoDirectStream(const QTarnVideoDirectStream &) = delete;
    QTarnVideoDirectStream &operator=(const QTarnVideoDirectStream &) = delete;

    // The stream has viewers: withdraws a pending close, or connects (also in
    // place of a socket that has closed or failed).
    void open();
    // The stream has no viewer left: stops the sending now and closes the
    // socket after the close delay.
    void requestClose();
    // Frame-rate step of the camera settings (0..3); kept and sent once the
    // socket's login has succeeded (at once when it already has).
    void setFrameRate(int step);

    // IfMsgSocketObserver
    void onStateChanged(int socketId, int state) override;

    // Frames per second of a frame-rate step: 25, 12, 6, 3, else 0.
    static int framesPerSecond(int step);

    int channel() const { return m_channel; }
    int streamIndex() const { return m_streamIndex; }
    bool isClosePending() const { return m_closePending; }
    QString statusText() const { return m_stateText; }
    qint64 closeDelayMs() const { return m_closeDelayMs; }

private:
    // QTarnSocketClient; the reconnect happens only while viewers remain.
    void reconnect() override;
    void onLoginReply(const char *data, int length) override;
    void onLoggedInFrame(int type, const char *data, int length) override;

    void connectSocket();
    void onCloseTask();
    void onMediaFrame(const char *data, int length);
    void reportStatus();

    IfApp *const m_app; // not counted
    const int m_channel;
    const int m_streamIndex;
    IfNetworkSocketFactory *const m_sockets; // not owned
    QVideoChannelObserver1 *const m_observer; // not owned
    qint64 m_closeDelayMs = DefaultCloseDelaySeconds * 1000;
    QCoreTask m_closeTask;
    int m_frameRateStep = -1; // none set yet
    TarnFrameParser m_parser;
    bool m_closePending = false;
};

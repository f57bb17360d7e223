#pragma once

#include "core/app/qcorecallback.h"
#include "core/app/qcoretask.h"
#include "core/app/qifptr.h"
#include "core/network/ifmsgsocket.h"
#include "plugins/tarn/tarnframeparser.h"

#include <QtCore/QSize>
#include <QtCore/QString>

#include <functional>
#include <memory>

class IfTarnGetFramesMsg;
class IfTarnSeekMsg;
class QObjectProxyObserver;
class QTarnArchive;
class QTarnArchiveStream;

// The playback connection of one recorder and one stream index. It owns the
// archive media stream of that index, adds it to the archive reader's second
// aggregate and serves it: while the reader shows a time range it keeps a
// message socket to the recorder (base port + 1, or the relay at the base
// port), serves the stream's seek and frame requests that arrive through the
// reader object "object.tarnArchiveReader.<device>.<reader>.<stream>" and
// hands the recorder's replies and frames back to the stream.
//
// Runs on the network thread: socket handlers, the reconnect task, the range
// subscription and the proxy observer's handlers. Owned by QTarnArchive.
class QTarnArchiveConnection2 : public IfMsgSocketObserver
{
public:
    // Delay of a reconnect after a socket error.
    static constexpr qint64 ReconnectDelayMs = 3000;
    // A seek sent longer than this after the last range request asks again.
    static constexpr qint64 RefreshIntervalMs = 3600000;

    QTarnArchiveConnection2(QTarnArchive *owner, int streamIndex, const QString &readerObjectName);
    ~QTarnArchiveConnection2() override;

    QTarnArchiveConnection2(const QTarnArchiveConnection2 &) = delete;
    QTarnArchiveConnection2 &operator=(const QTarnArchiveConnection2 &) = delete;

    // IfMsgSocketObserver
    void onMessage(int socketId, int type, const char *data, int length) override;
    void onStateChanged(int socketId, int state) override;

    void setChannelWanted(int channel, bool wanted);
    // Frame 1021 while a socket exists.
    void sendPictureSize(int channel, const QSize &size);

    int streamIndex() const { return m_streamIndex; }
    QString stateText() const { return m_stateText; }
    QString readerObjectName() const { return m_readerObjectName; }
    bool isLoggedIn() const { return m_loggedIn; }
    bool hasSocket() const { return !m_socket.isNull(); }
    QTarnArchiveStream *stream() const { return m_stream.get(); }

    // Test seams: the reconnect delay and the wall clock (milliseconds since
    // 1970) that times the range refresh.
    void setReconnectDelay(qint64 ms) { m_reconnectDelayMs = ms; }
    void setClock(std::function<qint64()> clock);

private:
    void onRangeChanged();
    void openSocket();
    void closeSocket();
    void sendLogin();
    void send(int type, const QByteArray &body);
    void logState();

    void onLoginReply(const char *data, int length);
    void onRange(const char *data, int length);
    void onSeekReply(const char *data, int length);
    void onFrames(const char *data, int length);

    void onSeek(int observerId, IfTarnSeekMsg *msg);
    void onGetFrames(int observerId, IfTarnGetFramesMsg *msg);

    const int m_streamIndex;
    QString m_stateText;
    const QString m_readerObjectName;
    QTarnArchive *const m_owner; // not owned
    QIfPtr<IfMsgSocket> m_socket;
    std::unique_ptr<QObjectProxyObserver> m_proxyObserver;
    std::unique_ptr<QTarnArchiveStream> m_stream;
    QCoreTask m_reconnectTask;
    QCoreCallback m_callbacks;
    bool m_loggedIn = false;
    qint64 m_lastRefresh = 0;
    TarnFrameParser m_parser;
    qint64 m_reconnectDelayMs = ReconnectDelayMs;
    std::function<qint64()> m_clock;
};

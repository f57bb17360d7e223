#pragma once

#include "core/app/qcorecallback.h"
#include "plugins/tarn/qtarnsocketclient.h"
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
class QTarnArchiveConnection2 : public QTarnSocketClient
{
public:
    // A seek sent longer than this after the last range request asks again.
    static constexpr qint64 RefreshIntervalMs = 3600000;

    QTarnArchiveConnection2(QTarnArchive *owner, int streamIndex, const QString &readerObjectName);
    ~QTarnArchiveConnection2() override;

    QTarnArchiveConnection2(const QTarnArchiveConnection2 &) = delete;
    QTarnArchiveConnection2 &operator=(const QTarnArchiveConnection2 &) = delete;

    // IfMsgSocketObserver
    void onStateChanged(int socketId, int state) override;

    void setChannelWanted(int channel, bool wanted);
    // Frame 1021 while a socket exists.
    void sendPictureSize(int channel, const QSize &size);

    int streamIndex() const { return m_streamIndex; }
    QString readerObjectName() const { return m_readerObjectName; }
    QTarnArchiveStream *stream() const { return m_stream.get(); }

    // Test seam: the wall clock (milliseconds since 1970) that times the
    // range refresh.
    void setClock(std::function<qint64()> clock);

private:
    // QTarnSocketClient
    void reconnect() override;
    void onLoginReply(const char *data, int length) override;
    void onLoggedInFrame(int type, const char *data, int length) override;

    void onRangeChanged();
    void openSocket();
    void closeSocket();
    void logState();

    void onRange(const char *data, int length);
    void onSeekReply(const char *data, int length);
    void onFrames(const char *data, int length);

    void onSeek(int observerId, IfTarnSeekMsg *msg);
    void onGetFrames(int observerId, IfTarnGetFramesMsg *msg);

    const int m_streamIndex;
    const QString m_readerObjectName;
    QTarnArchive *const m_owner; // not owned
    std::unique_ptr<QObjectProxyObserver> m_proxyObserver;
    std::unique_ptr<QTarnArchiveStream> m_stream;
    QCoreCallback m_callbacks;
    qint64 m_lastRefresh = 0;
    TarnFrameParser m_parser;
    std::function<qint64()> m_clock;
};

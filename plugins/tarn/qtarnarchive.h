#pragma once

#include "core/app/qifptr.h"
#include "core/objects/ifdeviceinfo.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QString>

#include <array>
#include <memory>

class IfApp;
class IfArchiveMapEx;
class IfArchiveReader;
class IfFrame;
class IfNetworkSocketFactory;
class IfTaskScheduler;
class QTarnArchiveConnection2;
class QTarnArchiveConnectionMap;
class QTarnAviExportConnection;
class QVideoChannelObserver1;
struct QTarnServer;

// The archive side of one recorder connection: makes the recorder's
// recordings reachable through archive reader 0 of the core archive. It
// publishes one archive video channel per camera with recordings, keeps one
// playback connection per stream index (each with the archive media stream it
// adds to the reader's second aggregate), the archive map connection and the
// AVI export connection.
//
// Made by the recorder connection at its first successful login and deleted
// with it. Everything runs on the network thread; only the archive media
// streams are also called from other threads.
class QTarnArchive
{
    Q_DECLARE_TR_FUNCTIONS(QTarnArchive)

public:
    static constexpr int ChannelCount = 32;
    static constexpr int StreamCount = 3;

    // `server` belongs to the recorder connection and is read afresh at every
    // use; it, the app, the scheduler and the socket factory must outlive the
    // archive. The device description is counted.
    QTarnArchive(IfApp *app, IfTaskScheduler *scheduler, IfNetworkSocketFactory *sockets,
                 const QTarnServer &server, IfDeviceInfo *device, quint32 cameraMask,
                 int readerIndex);
    ~QTarnArchive();

    QTarnArchive(const QTarnArchive &) = delete;
    QTarnArchive &operator=(const QTarnArchive &) = delete;

    // The recorder connection's server, for the archive's links.
    const QTarnServer &server() const { return m_server; }

    IfApp *app() const { return m_app; }
    int readerIndex() const { return m_readerIndex; }
    // Null when the core archive has no reader of the index.
    IfArchiveReader *reader() const { return m_reader; }
    IfTaskScheduler *scheduler() const { return m_scheduler; }
    IfNetworkSocketFactory *socketFactory() const { return m_sockets; }
    IfDeviceInfo *device() const { return m_device.get(); }

    // The position of the reader's second aggregate; 0 without a reader.
    qint64 currentPosition() const;
    // Hands a played frame to the archive video channel of `channel`.
    void pushFrame(int channel, int streamIndex, IfFrame *frame);
    // The same frame again, to the tiles' decoder only (see
    // QVideoChannelObserver1::pushFrameToDecoder).
    void pushFrameToDecoder(int channel, int streamIndex, IfFrame *frame);
    // The archive map of `channel` with one reference for the caller, or null.
    QIfPtr<IfArchiveMapEx> mapObject(int channel) const;
    // Status text and per-stream flag on the given stream of every channel.
    // A playback stream's texts go through QTarnArchiveStream::pushStatusText,
    // which keeps them in order with its pictures.
    void pushStreamStatusText(int streamIndex, const QString &text);
    void setStreamFlag(int streamIndex, bool flag);
    void setCameraName(int channel, const QString &name);

    // Handlers of the channel observers: (channel, stream index).
    void onStreamDemand(int channel, int streamIndex);
    void onStreamSizeRequest(int channel, int streamIndex);

    // "object.tarnArchiveReader.<device>.<reader>.<stream>"
    QString readerObjectName(int streamIndex) const;

    // Parts, for the plug-in's own use and diagnostics; null out of range.
    QVideoChannelObserver1 *channelObserver(int channel) const;
    QTarnArchiveConnection2 *playbackConnection(int streamIndex) const;
    QTarnArchiveConnectionMap *mapConnection() const { return m_mapConnection.get(); }
    QTarnAviExportConnection *exportConnection() const { return m_exportConnection.get(); }

private:
    IfApp *const m_app; // not owned
    const int m_readerIndex;
    const QTarnServer &m_server;
    IfArchiveReader *m_reader = nullptr; // not owned
    IfTaskScheduler *const m_scheduler; // not owned
    IfNetworkSocketFactory *const m_sockets; // not owned
    QIfPtr<IfDeviceInfo> m_device;
    std::array<std::unique_ptr<QVideoChannelObserver1>, ChannelCount> m_observers;
    std::array<std::unique_ptr<QTarnArchiveConnection2>, StreamCount> m_playback;
    std::unique_ptr<QTarnArchiveConnectionMap> m_mapConnection;
    std::unique_ptr<QTarnAviExportConnection> m_exportConnection;
};

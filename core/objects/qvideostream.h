#pragma once

#include "core/app/qnotify.h"
#include "core/objects/ifvideostream.h"
#include "core/objects/qmediabitrate.h"

#include <QtCore/QHash>
#include <QtCore/QMutex>
#include <QtCore/QSize>

class IfVideoChannel;

// One stream of a video channel, embedded in it. The stream lock guards the
// subscribers, counts, requested size, last picture, flag, meter and last
// coded format; notifiers fire after it is released. The channel's size-
// request and demand notifiers fire with the channel's client face as object
// and the stream index as value.
class QVideoStream final : public QUnknownInterface<IfVideoStream>
{
public:
    QVideoStream() = default;
    // Releases the last picture.
    ~QVideoStream() override;

    QVideoStream(const QVideoStream &) = delete;
    QVideoStream &operator=(const QVideoStream &) = delete;

    // Set once by the channel before the stream is used.
    void setOwner(IfVideoChannel *owner, QNotify *sizeRequestNotify, QNotify *demandNotify,
                  int index);

    // A coded frame is counted and announced, never kept. A null frame is ignored.
    void setCodedFrame(IfFrame *frame);
    // Keeps the picture (one reference) as the last picture and announces
    // it; null clears the last picture.
    void setDecodedFrame(IfFrame *picture);
    void setFlag(bool flag);
    QSize requestedSize();

    // Test seam: the meter's clock (see QMediaBitrate::setClock).
    void setMeterClock(QMediaBitrate::Clock clock);

    // IfVideoStream
    bool subscribeDecoded(int clientId, int width, int height) override;
    bool subscribeCoded(int clientId, int width, int height) override;
    bool updateSubscription(int clientId, int width, int height) override;
    bool unsubscribeDecoded(int clientId) override;
    bool unsubscribeCoded(int clientId) override;
    bool hasDecodedSubscribers() override;
    bool hasCodedSubscribers() override;
    bool hasSubscribers() override;
    void requestedSize(int *width, int *height) override;
    void statistics(int *width, int *height, int *format, int *frameRate,
                    qint64 *bitrate) override;
    IfNotify *codedFrameNotify() override { return &m_codedFrameNotify; }
    IfNotify *frameNotify() override { return &m_frameNotify; }
    bool lastFrame(IfFrame **out) override;
    bool flag() override;
    IfNotify *flagNotify() override { return &m_flagNotify; }

private:
    bool subscribe(int clientId, int width, int height, int &count);
    bool unsubscribe(int clientId, int &count);
    // Under the stream lock.
    void recompute();
    void announce(bool sizeChanged, bool demandChanged);

    QMutex m_lock;
    IfFrame *m_lastPicture = nullptr; // holds one reference
    int m_codedFormat = 0;
    int m_index = 0;
    bool m_flag = false;
    QNotify m_codedFrameNotify;
    QNotify m_frameNotify;
    QNotify m_flagNotify;
    QMediaBitrate m_meter;
    IfVideoChannel *m_owner = nullptr; // back pointer, not counted
    QNotify *m_sizeRequestNotify = nullptr;
    QNotify *m_demandNotify = nullptr;
    QSize m_requested{0, 0};
    int m_decodedCount = 0;
    int m_codedCount = 0;
    QHash<int, QSize> m_subscribers;
};

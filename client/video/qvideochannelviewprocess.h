#pragma once

#include "core/app/ifnotify.h"
#include "core/app/qifptr.h"
#include "core/media/qframeconverter.h"

#include <QtCore/QList>
#include <QtCore/QMutex>
#include <QtCore/QString>
#include <QtGui/QImage>

class IfApp;
class IfFrame;
class IfFrameAllocator;
class IfVideoChannel;
class IfVideoStream;
class QObject;

// The picture worker of a single-camera view: subscribes to one stream of the
// camera for decoded pictures and, on the decoding thread, converts each one
// (or the camera's status text) into an RGB888 image that the view handed
// back before. Filled images wait in the ready list; an event of type
// ReadyEvent posted to the view tells it to take one. A picture that finds no
// free image is dropped, so at most as many pictures are in flight as the
// view handed out.
//
// Threading: invoke runs on the stream's notifying thread; everything else is
// called by the view on the GUI thread. One mutex guards the image lists,
// the statistics and the conversion.
// Lifetime: counted; the view holds one reference, the stream's notifier
// another while subscribed. The view calls unsubscribe and detachView before
// letting go.
class QVideoChannelViewProcess : public QUnknownObject<IfCallback>
{
public:
    static constexpr int ReadyEvent = 65535;

    struct Statistics
    {
        int width = 0;
        int height = 0;
        int codec = -1;
        int frameRate = 0;
        qint64 bitrate = 0;
    };

    // Looks `objectName` up as a video channel in the core's object manager.
    QVideoChannelViewProcess(QObject *view, IfApp *core, const QString &objectName);
    ~QVideoChannelViewProcess() override;

    void subscribe(int index, int width, int height);
    void unsubscribe();
    void resize(int width, int height);
    bool isSubscribed() const { return m_subscribed; }
    // The stream subscribed last (null before the first subscription).
    IfVideoStream *stream() const { return m_stream; }

    // The oldest ready image, or a null image.
    QImage takeReady();
    void giveFree(const QImage &image);
    int freeCount();
    int readyCount();
    Statistics statistics();

    // No more events go to the view after this returns.
    void detachView();

    void invoke(int cookie, IfUnknownInterface *object, qint64 value) override;

private:
    // Under the mutex.
    void process(IfFrame *frame);

    const int m_clientId;
    QMutex m_mutex;
    QList<QImage> m_ready;
    QList<QImage> m_free;
    IfFrameAllocator *m_allocator = nullptr;
    QIfPtr<IfVideoChannel> m_channel;
    IfVideoStream *m_stream = nullptr;
    QObject *m_view; // guarded by the mutex
    bool m_subscribed = false;
    Statistics m_statistics;
    QFrameConverter m_scaler;
};

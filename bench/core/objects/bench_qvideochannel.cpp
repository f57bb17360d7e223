// Every coded frame of every camera passes QVideoChannel::setCodedFrame on the
// device plug-in's thread: it must cost no more than announcing the frame and
// counting it under one lock.
#include "core/app/ifframe.h"
#include "core/app/qmediaframeallocator.h"
#include "core/app/qnotify.h"
#include "core/objects/qmediabitrate.h"
#include "core/objects/qvideochannel.h"

#include <benchmark/benchmark.h>

#include <QtCore/QMutex>

namespace {

class NullCallback : public QUnknownObject<IfCallback>
{
public:
    void invoke(int, IfUnknownInterface *object, qint64) override
    {
        benchmark::DoNotOptimize(object);
    }
};

// Baseline: one notification with one observer, then a counter under a lock.
void BM_SetCodedFrame_Baseline(benchmark::State &state)
{
    QMediaFrameAllocator pool;
    IfFrame *frame = nullptr;
    pool.allocate(4000, &frame);
    QIfPtr<NullCallback> callback(new NullCallback);
    QNotify notify;
    notify.add(callback, 0);
    QMutex lock;
    QMediaBitrate meter;
    for (auto _ : state) {
        notify.notify(frame, 0);
        QMutexLocker locker(&lock);
        meter.add(frame->size());
    }
    frame->release();
}
BENCHMARK(BM_SetCodedFrame_Baseline);

void BM_SetCodedFrame(benchmark::State &state)
{
    QMediaFrameAllocator pool;
    IfFrame *frame = nullptr;
    pool.allocate(4000, &frame);
    frame->meta()->setFormat(FrameFormat::H264);
    QIfPtr<QVideoChannel> channel(new QVideoChannel(nullptr, QString()));
    QIfPtr<NullCallback> callback(new NullCallback);
    channel->stream(0)->codedFrameNotify()->add(callback, 0);
    for (auto _ : state)
        channel->setCodedFrame(0, frame);
    channel->stream(0)->codedFrameNotify()->remove(callback, 0);
    frame->release();
}
BENCHMARK(BM_SetCodedFrame);

} // namespace

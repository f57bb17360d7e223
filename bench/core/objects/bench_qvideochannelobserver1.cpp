// QVideoChannelObserver1::pushFrame runs once per coded frame on the device
// plug-in's thread: besides the channel's own work (announce and count the
// frame, ask for picture subscribers) it may only append to the decoder's
// queue; decoding happens on the CPU pool. The CPU pool here only collects
// the decoder's task, so what is measured is the producer's side alone.
#include "core/app/qmediaframeallocator.h"
#include "core/objects/qvideochannel.h"
#include "core/objects/qvideochannelobserver1.h"
#include "tests/core/fakeapp.h"
#include "tests/core/manualtaskqueue.h"

#include <benchmark/benchmark.h>

namespace {

// Key frames one second apart, so the decoder's queue drops its backlog at
// every push and stays short, as it does behind a slow decoder.
IfFrame *keyFrame(IfFrameAllocator &pool)
{
    IfFrame *frame = nullptr;
    pool.allocate(4000, &frame);
    frame->meta()->setFormat(FrameFormat::H264);
    frame->meta()->setKeyFrame(1);
    return frame;
}

// Baseline: the channel's share of the work, called directly.
void BM_ObserverPushFrame_Baseline(benchmark::State &state)
{
    QMediaFrameAllocator pool;
    IfFrame *frame = keyFrame(pool);
    QIfPtr<QVideoChannel> channel(new QVideoChannel(nullptr, QString()));
    if (state.range(0))
        channel->stream(0)->subscribeDecoded(1, 640, 480);
    qint64 time = 0;
    for (auto _ : state) {
        frame->meta()->setTime(time += 1000);
        channel->setCodedFrame(0, frame);
        benchmark::DoNotOptimize(channel->hasDecodedSubscribers(0));
    }
    frame->release();
}
BENCHMARK(BM_ObserverPushFrame_Baseline)->Arg(0)->Arg(1);

// Argument 1: a picture subscriber, so every frame also goes to the decoder.
void BM_ObserverPushFrame(benchmark::State &state)
{
    QMediaFrameAllocator pool;
    // A CPU pool that never runs anything: the producer's cost only.
    kivtest::ManualTaskQueue cpu(true);
    kivtest::FakeApp app({.cpuThreadPool = &cpu, .frameAllocator = &pool});
    IfFrame *frame = keyFrame(pool);
    QIfPtr<QVideoChannel> channel(new QVideoChannel(&app, QString()));
    {
        QVideoChannelObserver1 observer(nullptr, &app, 3, QString(), 0);
        observer.attachService(channel->serviceFace());
        if (state.range(0))
            channel->stream(0)->subscribeDecoded(1, 640, 480);
        qint64 time = 0;
        for (auto _ : state) {
            frame->meta()->setTime(time += 1000);
            observer.pushFrame(0, frame, false);
        }
        observer.detach();
    }
    cpu.clear();
    frame->release();
}
BENCHMARK(BM_ObserverPushFrame)->Arg(0)->Arg(1);

} // namespace

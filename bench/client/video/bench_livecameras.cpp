// Live cameras in one process, the way the client shows them: recorder media
// frames go through the recorder plug-in's frame parser into video channels,
// are decoded on the CPU pool, reach the display's video thread through the
// channel helpers and are scaled for their tile there, up to the moment the
// picture is ready for texture upload. N = 1, 4 and 16 cameras of 720p H.264
// at 25 frames per second, fed on one thread as the network thread would.
//
// Counters: "cpu_us_per_frame" (process CPU time per picture handed over),
// the latency from the frame's arrival at the parser to the hand-over
// ("latency_median_ms", "latency_p99_ms") and the aim for the median, one
// decode time (measured here) plus one display refresh interval.
//
// Every camera's tile is 480x270 (a 4x4 grid on a 1920x1080 display) at every
// N, so that the work per picture is the same and N compares only the cost
// of running cameras side by side. The baseline decodes (and scales to the
// same size) N copies of the stream on N threads with libavcodec alone, at
// the same pace: a picture that arrives every 40 ms meets cold caches and a
// sleeping thread either way, so the two differ by the client's own work.
#include "bench/support/benchstreams.h"
#include "bench/support/plaindecoder.h"
#include "client/base/videorendererinterface.h"
#include "client/video/qvideochannelhelper.h"
#include "client/video/qvideochannelhelperobserver.h"
#include "client/video/qvideodisplay.h"
#include "client/video/qvideoutils.h"
#include "core/app/ifframe.h"
#include "core/app/qcoretaskscheduler.h"
#include "core/app/qcorethreadpoolcpu.h"
#include "core/app/qcoretimeutils.h"
#include "core/app/qmediaframeallocator.h"
#include "core/media/qvideoacceleration.h"
#include "core/objects/qvideochannel.h"
#include "core/objects/qvideochannelobserver1.h"
#include "plugins/tarn/tarnframeparser.h"
#include "plugins/tarn/tarnprotocol.h"
#include "tests/core/fakeapp.h"
#include "tests/core/network/networktesthelpers.h"

#include <benchmark/benchmark.h>

#include <QtCore/QHash>
#include <QtCore/QMutex>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int Width = 1280;
constexpr int Height = 720;
constexpr int GopSize = 25;
constexpr int StreamFrames = 50;
constexpr int FramesPerCamera = 50; // per iteration: 2 s of video
constexpr int FrameIntervalUs = 40000; // 25 frames per second
constexpr int TileWidth = 480;
constexpr int TileHeight = 270;
constexpr int StreamIndex = 2; // the stream the recorder connection feeds
constexpr int VideoThreadWaitMs = 20000; // for the set-up and tear-down there
// Recorder time of the first frame: 2 January 2024, far from clock changes.
constexpr qint64 FirstFrameTime = (1704153600000LL + QCoreTimeUtils::FileTimeEpochOffsetMSecs)
    * QCoreTimeUtils::FileTimeTicksPerMSec;

const std::vector<kivtest::EncodedPacket> &stream()
{
    return kivbench::h264Stream(Width, Height, StreamFrames, GopSize);
}

// A YUV texture that only takes the picture.
class HandOverTexture final : public VideoRendererTextureYUVInterface
{
public:
    void draw(const QPointF &, qreal) override { }
    void draw(const QPoint &, qreal) override { }
    bool draw(const QRectF &, qreal) override { return true; }
    bool draw(const QRect &, qreal) override { return true; }
    bool draw(const QPoint &, const QSize &, qreal) override { return true; }
    QSize size() override { return QSize(TileWidth, TileHeight); }
    QSize pictureSize() override { return m_pictureSize; }
    bool setFrame(IfFrame *frame) override
    {
        m_pictureSize = QSize(frame->meta()->width(), frame->meta()->height());
        return true;
    }

private:
    QSize m_pictureSize;
};

// The display's side on the video thread: scales each picture for its tile
// as the camera layer does before upload, and notes when it is ready.
class Display final : public QVideoChannelHelperObserver
{
public:
    Display(IfFrameAllocator *pool, int tiles) : m_utils(pool), m_textures(size_t(tiles)) { }

    // Producer thread: the frame with this time arrived now.
    void arrived(int tile, qint64 frameTime, Clock::time_point when)
    {
        QMutexLocker locker(&m_lock);
        m_arrivals[key(tile, frameTime)] = when;
    }

    void frame(IfFrame *frame, int, int tile) override
    {
        if (!frame || frame->meta()->format() != FrameFormat::Yuv420)
            return;
        const qint64 frameTime = frame->meta()->time();
        if (!m_utils.toYuvTexture(frame, QRect(0, 0, 10000, 10000), &m_textures[size_t(tile)]))
            return;
        const Clock::time_point ready = Clock::now();
        QMutexLocker locker(&m_lock);
        auto it = m_arrivals.find(key(tile, frameTime));
        if (it == m_arrivals.end())
            return;
        m_latenciesMs.push_back(std::chrono::duration<double, std::milli>(ready - *it).count());
        m_arrivals.erase(it);
        ++m_handedOver;
    }

    int handedOver() const { return m_handedOver; }
    // Takes the latencies noted so far.
    std::vector<double> takeLatencies()
    {
        QMutexLocker locker(&m_lock);
        m_arrivals.clear();
        return std::exchange(m_latenciesMs, {});
    }

private:
    static qint64 key(int tile, qint64 frameTime) { return frameTime * 64 + tile; }

    QVideoUtils m_utils;
    std::vector<HandOverTexture> m_textures;
    QMutex m_lock;
    QHash<qint64, Clock::time_point> m_arrivals;
    std::vector<double> m_latenciesMs;
    std::atomic<int> m_handedOver {0};
};

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t index = std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5));
    return values[index];
}

// Wall time of one plain single-thread decode of a frame of the stream.
double decodeTimeMs()
{
    static const double ms = [] {
        std::vector<kivbench::PaddedPacket> padded;
        for (const auto &packet : stream())
            padded.emplace_back(packet.data, packet.key);
        std::vector<double> times;
        for (int pass = 0; pass < 3; ++pass) {
            kivbench::PlainDecoder decoder;
            for (const auto &packet : padded) {
                const Clock::time_point start = Clock::now();
                decoder.decode(packet);
                times.push_back(
                    std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            }
        }
        return percentile(times, 0.5);
    }();
    return ms;
}

void BM_LiveCameras(benchmark::State &state)
{
    const int cameras = int(state.range(0));
    const auto &packets = stream();
    if (packets.size() != StreamFrames) {
        state.SkipWithError("no H.264 encoder");
        return;
    }
    QVideoAcceleration::setEnabled(false);
    // The media part of every coded frame, as the recorder sends it.
    std::vector<QByteArray> mediaParts;
    for (const auto &packet : packets)
        mediaParts.push_back(
            TarnMediaPart::build(FrameFormat::H264, Width, Height, 0, packet.data));
    const double aimMs = decodeTimeMs() + QVideoDisplay::DefaultRefreshIntervalMs;

    QMediaFrameAllocator pool;
    QCoreThreadPoolCpu cpu;
    kivtest::FakeApp app({.cpuThreadPool = &cpu, .frameAllocator = &pool});
    QCoreTaskScheduler videoThread;
    videoThread.start();
    Display display(&pool, cameras);

    std::vector<QIfPtr<QVideoChannel>> channels;
    std::vector<std::unique_ptr<QVideoChannelObserver1>> observers;
    std::vector<std::unique_ptr<QVideoChannelHelper>> helpers(static_cast<size_t>(cameras));
    for (int c = 0; c < cameras; ++c) {
        const QString name = QStringLiteral("camera.%1").arg(c + 1);
        channels.emplace_back(new QVideoChannel(&app, name));
        observers.push_back(
            std::make_unique<QVideoChannelObserver1>(nullptr, &app, StreamIndex + 1, name, c));
        observers.back()->attachService(channels.back()->serviceFace());
    }
    nettest::runOn(
        &videoThread,
        [&] {
            for (int c = 0; c < cameras; ++c) {
                helpers[size_t(c)] = std::make_unique<QVideoChannelHelper>(
                    &display, channels[size_t(c)], &videoThread, c, false);
                helpers[size_t(c)]->setStream(StreamIndex);
                channels[size_t(c)]
                    ->stream(StreamIndex)
                    ->subscribeDecoded(helpers[size_t(c)]->clientId(), TileWidth, TileHeight);
            }
        },
        VideoThreadWaitMs);

    // One connection's parser for all cameras, as on the network thread.
    TarnFrameParser parser;
    int64_t sequence = 0;
    int expected = 0;
    int64_t lost = 0;
    const double cpuBefore = kivbench::processCpuMicros();
    const int handedBefore = display.handedOver();
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        for (int k = 0; k < FramesPerCamera; ++k, ++sequence) {
            const size_t index = size_t(sequence % StreamFrames);
            for (int c = 0; c < cameras; ++c) {
                // Cameras spread evenly over the frame interval.
                std::this_thread::sleep_until(
                    start
                    + std::chrono::microseconds(k * FrameIntervalUs
                                                + c * FrameIntervalUs / cameras));
                TarnFrameHeader header;
                header.time = FirstFrameTime + sequence * FrameIntervalUs * 10;
                header.channel = quint8(c);
                header.flags = packets[index].key ? TarnFrameHeader::FlagKey1 : 0;
                header.payloadLength = int(mediaParts[index].size());
                const QByteArray body = header.toBytes() + mediaParts[index];
                const Clock::time_point arrival = Clock::now();
                display.arrived(c, QCoreTimeUtils::localFileTimeToMSecs(header.time), arrival);
                // The connection's media-frame handling.
                const TarnFrameHeader parsed
                    = TarnFrameHeader::fromBody(body.constData(), int(body.size()));
                IfFrame *frame = nullptr;
                if (parser.parse(parsed, body.constData() + TarnFrameHeader::Size, &pool, &frame)) {
                    observers[size_t(parsed.channel)]->pushFrame(StreamIndex, frame, false);
                    frame->release();
                }
                ++expected;
            }
        }
        // Let the last pictures reach the display.
        const Clock::time_point deadline = Clock::now() + std::chrono::seconds(10);
        while (display.handedOver() - handedBefore < expected && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    const double cpuMicros = kivbench::processCpuMicros() - cpuBefore;
    const int handed = display.handedOver() - handedBefore;
    lost = expected - handed;
    const std::vector<double> latencies = display.takeLatencies();

    nettest::runOn(
        &videoThread,
        [&] {
            for (int c = 0; c < cameras; ++c) {
                channels[size_t(c)]
                    ->stream(StreamIndex)
                    ->unsubscribeDecoded(helpers[size_t(c)]->clientId());
                helpers[size_t(c)].reset();
            }
        },
        VideoThreadWaitMs);
    for (auto &observer : observers)
        observer->detach();
    cpu.waitForDone();
    observers.clear();
    channels.clear();
    videoThread.stop();

    if (handed <= 0) {
        state.SkipWithError("no picture reached the display");
        return;
    }
    state.SetItemsProcessed(handed);
    state.counters["cpu_us_per_frame"] = cpuMicros / handed;
    state.counters["lost_frames"] = double(lost);
    state.counters["latency_median_ms"] = percentile(latencies, 0.5);
    state.counters["latency_p99_ms"] = percentile(latencies, 0.99);
    state.counters["latency_aim_ms"] = aimMs;
}
BENCHMARK(BM_LiveCameras)
    ->Arg(1)
    ->Arg(4)
    ->Arg(16)
    ->Iterations(3)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void BM_LiveCameras_Baseline(benchmark::State &state)
{
    const int cameras = int(state.range(0));
    const auto &packets = stream();
    if (packets.size() != StreamFrames) {
        state.SkipWithError("no H.264 encoder");
        return;
    }
    std::vector<kivbench::PaddedPacket> padded;
    for (const auto &packet : packets)
        padded.emplace_back(packet.data, packet.key);
    std::atomic<int64_t> pictures {0};
    const double cpuBefore = kivbench::processCpuMicros();
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        std::vector<std::thread> threads;
        for (int c = 0; c < cameras; ++c) {
            threads.emplace_back([&, c] {
                kivbench::PlainDecoder decoder(TileWidth, TileHeight);
                int64_t count = 0;
                for (int k = 0; k < FramesPerCamera; ++k) {
                    std::this_thread::sleep_until(
                        start
                        + std::chrono::microseconds(k * FrameIntervalUs
                                                    + c * FrameIntervalUs / cameras));
                    count += decoder.decode(padded[size_t(k % StreamFrames)]);
                }
                pictures += count;
            });
        }
        for (std::thread &thread : threads)
            thread.join();
    }
    const double cpuMicros = kivbench::processCpuMicros() - cpuBefore;
    if (pictures <= 0) {
        state.SkipWithError("no picture decoded");
        return;
    }
    state.SetItemsProcessed(pictures);
    state.counters["cpu_us_per_frame"] = cpuMicros / double(pictures);
}
BENCHMARK(BM_LiveCameras_Baseline)
    ->Arg(1)
    ->Arg(4)
    ->Arg(16)
    ->Iterations(3)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

// Live cameras in one process, the way the client shows them: recorder media
// frames go through the recorder plug-in's frame parser into video channels,
// are decoded on the CPU pool, reach a real QVideoDisplay through its channel
// helpers and are uploaded and drawn by the real OpenGL renderer
// (QVideoRendererGl in a QVideoGlWidget of 1920x1080, under Xvfb or any X
// display) with the live view's layers (background, camera pictures, texts).
// N = 1, 4 and 16 cameras of 720p H.264 at 25 frames per second, fed on one
// thread as the network thread would, each in a 480x270 tile of a 4x4 grid
// ("BM_LiveCameras/N"), and one camera filling the window
// ("BM_LiveCameraFullWindow/1").
//
// Counters: "cpu_us_per_frame" (process CPU time per picture delivered to the
// display), "shown_ratio" (pictures drawn on the window per picture
// delivered), "ticks_per_s" and "painted_per_s" (render ticks, and those that
// drew).
//
// The baseline decodes (and scales to the tile size) N copies of the stream
// on N threads with libavcodec alone, at the same pace, and on the GUI thread
// uploads every new picture's planes into its tile's texture and draws it as
// one quad with the same renderer, presenting at most once per refresh
// interval: what showing the pictures costs at the least.
#include "bench/support/benchstreams.h"
#include "bench/support/plaindecoder.h"
#include "client/base/gridlayoutsettingsinterface.h"
#include "client/base/videorendererinterface.h"
#include "client/video/qvideodisplay.h"
#include "client/video/qvideoglwidget.h"
#include "client/video/qvideolayerbackground.h"
#include "client/video/qvideolayercamera.h"
#include "client/video/qvideolayertext.h"
#include "client/video/qvideorenderergl.h"
#include "client/video/qvideorendererglfactory.h"
#include "core/app/ifframe.h"
#include "core/app/qcoreobjectmanager.h"
#include "core/app/qcoretaskscheduler.h"
#include "core/app/qcorethreadpoolcpu.h"
#include "core/app/qcoretimeutils.h"
#include "core/app/qmediaframeallocator.h"
#include "core/media/qvideoacceleration.h"
#include "core/objects/qvideochannel.h"
#include "core/objects/qvideochannelobserver1.h"
#include "plugins/tarn/tarnframeparser.h"
#include "plugins/tarn/tarnprotocol.h"
#include "tests/client/app/fakekiv.h"
#include "tests/core/fakeapp.h"

#include <benchmark/benchmark.h>

#include <QtCore/QElapsedTimer>
#include <QtGui/QOpenGLContext>
#include <QtGui/QWindow>
#include <QtWidgets/QApplication>

#include <algorithm>
#include <array>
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
constexpr int WindowWidth = 1920;
constexpr int WindowHeight = 1080;
constexpr int GridSide = 4; // tiles of 480x270 on the window
constexpr int StreamIndex = 2; // the stream the recorder connection feeds
// Recorder time of the first frame: 2 January 2024, far from clock changes.
constexpr qint64 FirstFrameTime = (1704153600000LL + QCoreTimeUtils::FileTimeEpochOffsetMSecs)
    * QCoreTimeUtils::FileTimeTicksPerMSec;

const std::vector<kivtest::EncodedPacket> &stream()
{
    return kivbench::h264Stream(Width, Height, StreamFrames, GopSize);
}

QString cameraId(int camera)
{
    return QStringLiteral("video..live..0..tarn.001..%1").arg(camera);
}

// The GUI application the widgets need; null without a display to open.
QApplication *application()
{
    static int argc = 1;
    static char name[] = "kiv_client_bench";
    static char *argv[] = {name, nullptr};
    static QApplication *app = qEnvironmentVariableIsEmpty("DISPLAY")
        ? nullptr
        : new QApplication(argc, argv);
    return app;
}

// A widget of the window's size, shown and exposed, with a GL context.
std::unique_ptr<QVideoGlWidget> makeWidget()
{
    auto widget = std::make_unique<QVideoGlWidget>();
    widget->resize(WindowWidth, WindowHeight);
    widget->show();
    QElapsedTimer waited;
    waited.start();
    while (!widget->glWindow()->isExposed() && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    if (!widget->context() || !widget->glWindow()->isExposed())
        return nullptr;
    return widget;
}

// A square grid layout whose first `cameras` cells show cameras 0.. on the
// stream the recorder feeds.
class Layout final : public GridLayoutSettingsInterface
{
public:
    Layout(int side, int cameras) : m_side(side)
    {
        for (int i = 0; i < side * side; ++i)
            m_areas.append(QRect(i % side, i / side, 1, 1));
        for (int c = 0; c < cameras; ++c)
            m_views.append(cameraId(c));
        m_views.resize(m_areas.size());
    }

    bool enabled() override { return true; }
    int scope() override { return 2; }
    QString id() override { return QStringLiteral("layout.bench"); }
    int areaCount() override { return int(m_areas.size()); }
    void gridData(QSize &size, QList<QRect> &rects) override
    {
        size = QSize(m_side, m_side);
        rects = m_areas;
    }
    void gridData(GridDataInterface *) override { }
    void setView(int, const QString &) override { }
    QString view(int area) override { return m_views.value(area); }
    void setZoom(int, const QRect &) override { }
    QRect zoom(int) override { return QRect(0, 0, 10000, 10000); }
    bool isZoom(int) override { return false; }
    void setParam(const QString &, const QVariant &) override { }
    QVariant param(const QString &) override { return {}; }
    void setValue(int, const QString &, const QVariant &) override { }
    QVariant value(int, const QString &) override { return {}; }
    bool setStream(int, int) override { return false; }
    int stream(int) override { return StreamIndex; }
    void setContext(int, const QContextData &) override { }
    QContextData context(int) override { return {}; }
    bool isAreaEmpty(int area) override { return m_views.value(area).isEmpty(); }
    bool swap(int, int) override { return false; }

private:
    int m_side;
    QList<QRect> m_areas;
    QStringList m_views;
};

// `cameras` live cameras shown on a real display in a grid of `side` x
// `side` tiles, fed with paced recorder frames.
void runDisplay(benchmark::State &state, int cameras, int side)
{
    const auto &packets = stream();
    if (packets.size() != StreamFrames) {
        state.SkipWithError("no H.264 encoder");
        return;
    }
    if (!application()) {
        state.SkipWithError("no display (run under Xvfb)");
        return;
    }
    QVideoAcceleration::setEnabled(false);
    std::vector<QByteArray> mediaParts;
    for (const auto &packet : packets)
        mediaParts.push_back(
            TarnMediaPart::build(FrameFormat::H264, Width, Height, 0, packet.data));

    std::unique_ptr<QVideoGlWidget> widget = makeWidget();
    if (!widget) {
        state.SkipWithError("no exposed OpenGL window");
        return;
    }
    QMediaFrameAllocator pool;
    QCoreThreadPoolCpu cpu;
    QCoreObjectManager objects;
    kivtest::FakeApp app(
        {.objectManager = &objects, .cpuThreadPool = &cpu, .frameAllocator = &pool});
    FakeKiv kiv;
    kiv.setCore(&app);
    QCoreTaskScheduler videoThread;
    videoThread.start();

    std::vector<QIfPtr<QVideoChannel>> channels;
    std::vector<std::unique_ptr<QVideoChannelObserver1>> observers;
    for (int c = 0; c < cameras; ++c) {
        channels.emplace_back(new QVideoChannel(&app, cameraId(c)));
        observers.push_back(std::make_unique<QVideoChannelObserver1>(nullptr, &app,
                                                                     StreamIndex + 1,
                                                                     cameraId(c), c));
        observers.back()->attachService(channels.back()->serviceFace());
        objects.registerObject(cameraId(c), static_cast<IfVideoChannel *>(channels.back().get()));
    }

    Layout layout(side, cameras);
    QVideoRendererGlFactory factory;
    auto *renderer = dynamic_cast<VideoRendererGlInterface *>(factory.create(widget.get()));
    auto display = std::make_unique<QVideoDisplay>(&kiv, &videoThread, renderer, &layout,
                                                   widget.get(), QContextData(), false);
    display->appendLayer(new QVideoLayerBackground(&kiv, widget.get(), display.get()));
    display->appendLayer(new QVideoLayerCamera(&kiv, widget.get(), display.get()));
    display->appendLayer(new QVideoLayerText(&kiv, widget.get(), display.get()));
    display->resize(widget->size());
    if (!display->start()) {
        state.SkipWithError("the display did not start");
        return;
    }
    const QVideoStatistics &counts = display->statistics();

    TarnFrameParser parser;
    int64_t sequence = 0;
    std::uint64_t expected = 0;
    const auto before = [&] {
        return std::array<std::uint64_t, 5>{counts.decoded, counts.uploaded, counts.drawn,
                                             counts.ticks, counts.painted};
    };
    const auto first = before();
    const double cpuBefore = kivbench::processCpuMicros();
    const Clock::time_point begun = Clock::now();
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
        // Let the last pictures reach the window.
        const Clock::time_point deadline = Clock::now() + std::chrono::seconds(10);
        while (counts.decoded - first[0] < expected && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - begun).count();
    const double cpuMicros = kivbench::processCpuMicros() - cpuBefore;
    const auto last = before();

    display.reset();
    for (auto &observer : observers)
        observer->detach();
    cpu.waitForDone();
    observers.clear();
    channels.clear();
    videoThread.stop();

    const double decoded = double(last[0] - first[0]);
    if (decoded <= 0) {
        state.SkipWithError("no picture reached the display");
        return;
    }
    state.SetItemsProcessed(int64_t(decoded));
    state.counters["cpu_us_per_frame"] = cpuMicros / decoded;
    state.counters["shown_ratio"] = double(last[2] - first[2]) / decoded;
    state.counters["uploaded_ratio"] = double(last[1] - first[1]) / decoded;
    state.counters["ticks_per_s"] = double(last[3] - first[3]) / seconds;
    state.counters["painted_per_s"] = double(last[4] - first[4]) / seconds;
}

void BM_LiveCameras(benchmark::State &state)
{
    runDisplay(state, int(state.range(0)), GridSide);
}
BENCHMARK(BM_LiveCameras)
    ->Arg(1)
    ->Arg(4)
    ->Arg(16)
    ->Iterations(3)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void BM_LiveCameraFullWindow(benchmark::State &state)
{
    runDisplay(state, 1, 1);
}
BENCHMARK(BM_LiveCameraFullWindow)
    ->Arg(1)
    ->Iterations(3)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// Plain decoding and scaling on N threads, and on the GUI thread one upload
// and one quad per new picture, presented at most once per refresh interval.
void runBaseline(benchmark::State &state, int cameras, int side)
{
    const auto &packets = stream();
    if (packets.size() != StreamFrames) {
        state.SkipWithError("no H.264 encoder");
        return;
    }
    if (!application()) {
        state.SkipWithError("no display (run under Xvfb)");
        return;
    }
    std::unique_ptr<QVideoGlWidget> widget = makeWidget();
    if (!widget) {
        state.SkipWithError("no exposed OpenGL window");
        return;
    }
    QVideoRendererGl renderer(widget->context(), widget->surface());
    renderer.init();
    renderer.resize(widget->size());
    renderer.clear(Qt::black);

    // The tile's picture size as the display's camera layer chooses it.
    const QRect tile = QVideoDisplay::cellToPixelRect(QRect(0, 0, 1, 1), widget->size(),
                                                      QSize(side, side));
    const QSize scaled = QVideoLayerCamera::targetTextureSize(QSize(Width, Height), tile.size());
    QMediaFrameAllocator pool;
    QIfPtr<IfFrame> picture;
    pool.allocatePicture(picture.put(), scaled.width(), scaled.height(), 16);
    std::vector<std::unique_ptr<VideoRendererTextureYUVInterface>> textures;
    for (int c = 0; c < cameras; ++c)
        textures.emplace_back(renderer.createTextureYUV(scaled.width(), scaled.height()));
    if (!picture || !textures.front()) {
        state.SkipWithError("no YUV texture");
        return;
    }

    std::vector<kivbench::PaddedPacket> padded;
    for (const auto &packet : packets)
        padded.emplace_back(packet.data, packet.key);
    std::vector<std::atomic<int64_t>> decoded(static_cast<size_t>(cameras));
    std::vector<int64_t> shown(static_cast<size_t>(cameras), 0);
    int64_t drawn = 0;
    const double cpuBefore = kivbench::processCpuMicros();
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        std::atomic<int> running{cameras};
        std::vector<std::thread> threads;
        for (int c = 0; c < cameras; ++c) {
            threads.emplace_back([&, c] {
                kivbench::PlainDecoder decoder(scaled.width(), scaled.height());
                for (int k = 0; k < FramesPerCamera; ++k) {
                    std::this_thread::sleep_until(
                        start
                        + std::chrono::microseconds(k * FrameIntervalUs
                                                    + c * FrameIntervalUs / cameras));
                    decoded[size_t(c)] += decoder.decode(padded[size_t(k % StreamFrames)]);
                }
                --running;
            });
        }
        Clock::time_point tick = start;
        while (running > 0) {
            tick += std::chrono::milliseconds(QVideoDisplay::DefaultRefreshIntervalMs);
            std::this_thread::sleep_until(tick);
            bool any = false;
            for (int c = 0; c < cameras; ++c) {
                const int64_t now = decoded[size_t(c)];
                if (now == shown[size_t(c)])
                    continue;
                const QRect r = QVideoDisplay::cellToPixelRect(QRect(c % side, c / side, 1, 1),
                                                               widget->size(), QSize(side, side));
                textures[size_t(c)]->setFrame(picture);
                textures[size_t(c)]->draw(r, 1.0);
                drawn += now - shown[size_t(c)];
                shown[size_t(c)] = now;
                any = true;
            }
            if (any)
                renderer.present();
        }
        for (std::thread &thread : threads)
            thread.join();
    }
    const double cpuMicros = kivbench::processCpuMicros() - cpuBefore;
    textures.clear();
    int64_t pictures = 0;
    for (const auto &count : decoded)
        pictures += count;
    if (pictures <= 0) {
        state.SkipWithError("no picture decoded");
        return;
    }
    state.SetItemsProcessed(pictures);
    state.counters["cpu_us_per_frame"] = cpuMicros / double(pictures);
    state.counters["shown_ratio"] = double(drawn) / double(pictures);
}

void BM_LiveCameras_Baseline(benchmark::State &state)
{
    runBaseline(state, int(state.range(0)), GridSide);
}
BENCHMARK(BM_LiveCameras_Baseline)
    ->Arg(1)
    ->Arg(4)
    ->Arg(16)
    ->Iterations(3)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void BM_LiveCameraFullWindow_Baseline(benchmark::State &state)
{
    runBaseline(state, 1, 1);
}
BENCHMARK(BM_LiveCameraFullWindow_Baseline)
    ->Arg(1)
    ->Iterations(3)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

// tarnsim: the simulated TARN recorder as a program, for trying the viewer by
// hand. It listens on 127.0.0.1 at a given base port and the port above it,
// accepts one login, offers a few cameras that send a test picture sequence
// made with FFmpeg's H.264 encoder (live frames and direct streams), and a
// few inputs and outputs. It also keeps an archive: the same pictures recorded
// on every camera over the last hours and on while it runs, for playback and
// AVI export. It runs for a given time or until it is stopped.
//
//   tarnsim --port 9000 --cameras 4 --login admin --password secret

#include "core/app/qcoretimeutils.h"
#include "tools/tarnsim/tarnsim.h"
#include "tools/tarnsim/tarnsimarchive.h"
#include "tools/tarnsim/tarnsimdirect.h"

#include "tests/support/kivtest.h"

#include <QtCore/QCommandLineParser>
#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QTextStream>
#include <QtCore/QTimer>

#include <csignal>

namespace {

// Frame 14 format code of H.264 in the media part.
constexpr int H264Format = 5;
constexpr int MaxCameras = 16;
constexpr int MaxInputs = 16;

// Set by SIGINT and SIGTERM; the event loop polls it (a handler may not call Qt).
volatile std::sig_atomic_t g_stopRequested = 0;

void requestStop(int)
{
    g_stopRequested = 1;
}

int intOption(const QCommandLineParser &parser, const QString &name, int low, int high, bool *ok)
{
    bool valid = false;
    const int value = parser.value(name).toInt(&valid);
    if (!valid || value < low || value > high) {
        QTextStream(stderr) << "tarnsim: --" << name << " must be a number from " << low
                            << " to " << high << "\n";
        *ok = false;
    }
    return value;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("A simulated TARN recorder on 127.0.0.1."));
    parser.addHelpOption();
    parser.addOptions({
        {QStringLiteral("port"), QStringLiteral("Base port (0: any free pair)."),
         QStringLiteral("port"), QStringLiteral("9000")},
        {QStringLiteral("cameras"), QStringLiteral("Number of cameras (1-16)."),
         QStringLiteral("n"), QStringLiteral("4")},
        {QStringLiteral("inputs"), QStringLiteral("Number of inputs and outputs (0-16)."),
         QStringLiteral("n"), QStringLiteral("4")},
        {QStringLiteral("login"), QStringLiteral("Accepted login (none: any)."),
         QStringLiteral("login")},
        {QStringLiteral("password"), QStringLiteral("Accepted password."),
         QStringLiteral("password")},
        {QStringLiteral("name"), QStringLiteral("Recorder name."), QStringLiteral("name"),
         QStringLiteral("Simulated recorder")},
        {QStringLiteral("width"), QStringLiteral("Picture width."), QStringLiteral("pixels"),
         QStringLiteral("640")},
        {QStringLiteral("height"), QStringLiteral("Picture height."), QStringLiteral("pixels"),
         QStringLiteral("360")},
        {QStringLiteral("fps"), QStringLiteral("Pictures per second (1-30)."),
         QStringLiteral("n"), QStringLiteral("10")},
        {QStringLiteral("seconds"), QStringLiteral("Run time (0: until stopped)."),
         QStringLiteral("n"), QStringLiteral("0")},
        {QStringLiteral("toggle-input"),
         QStringLiteral("Toggle input 0 every n seconds (0: never)."), QStringLiteral("n"),
         QStringLiteral("0")},
    });
    // The archive's options.
    parser.addOption({QStringLiteral("archive-hours"),
                      QStringLiteral("Hours recorded before the start (1-168)."),
                      QStringLiteral("n"), QStringLiteral("2")});
    parser.addOption({QStringLiteral("no-archive"), QStringLiteral("Serve no archive.")});
    parser.process(application);

    bool ok = true;
    const int port = intOption(parser, QStringLiteral("port"), 0, 65534, &ok);
    const int cameras = intOption(parser, QStringLiteral("cameras"), 1, MaxCameras, &ok);
    const int inputs = intOption(parser, QStringLiteral("inputs"), 0, MaxInputs, &ok);
    const int width = intOption(parser, QStringLiteral("width"), 16, 1920, &ok) & ~1;
    const int height = intOption(parser, QStringLiteral("height"), 16, 1080, &ok) & ~1;
    const int fps = intOption(parser, QStringLiteral("fps"), 1, 30, &ok);
    const int seconds = intOption(parser, QStringLiteral("seconds"), 0, 86400, &ok);
    const int toggle = intOption(parser, QStringLiteral("toggle-input"), 0, 3600, &ok);
    const bool archived = !parser.isSet(QStringLiteral("no-archive"));
    const int archiveHours = intOption(parser, QStringLiteral("archive-hours"), 1, 168, &ok);
    if (!ok)
        return 2;

    // Two seconds of pictures, one key picture a second, sent in a loop.
    const auto packets = kivtest::encodeTestStream(kivtest::TestCodec::H264, width, height,
                                                   2 * fps, fps);
    if (packets.empty()) {
        QTextStream(stderr) << "tarnsim: the H.264 encoder could not be opened\n";
        return 1;
    }
    QList<TarnSimDirect::Picture> pictures;
    for (const auto &packet : packets)
        pictures.append({packet.data, packet.key});

    TarnSimArchive archive; // an extension outlives the simulator's stop
    TarnSim sim;
    if (parser.isSet(QStringLiteral("login")))
        sim.setUser(parser.value(QStringLiteral("login")), parser.value(QStringLiteral("password")));
    sim.setRecorderName(parser.value(QStringLiteral("name")));
    const quint32 cameraMask = (1u << cameras) - 1;
    // The archive: the live pictures on every camera, recorded from a few
    // hours before the start on.
    if (archived) {
        QList<TarnSimArchive::Picture> recorded;
        for (const auto &packet : packets)
            recorded.append({packet.data, packet.key});
        archive.serveRecentLoop(sim, cameraMask, cameraMask, recorded, H264Format, width, height,
                                1000 / fps, archiveHours);
    } else {
        sim.setCameraMasks(cameraMask, 0);
    }
    for (int i = 0; i < cameras; ++i)
        sim.setCamera(i, QStringLiteral("Camera %1").arg(i + 1));
    const quint32 objectMask = inputs ? ((1u << inputs) - 1) : 0;
    sim.setObjectMasks(cameraMask & 0x1, objectMask, objectMask);
    for (int i = 0; i < inputs; ++i) {
        sim.setInputName(i, QStringLiteral("Input %1").arg(i + 1));
        sim.setOutputName(i, QStringLiteral("Output %1").arg(i + 1));
    }

    TarnSimDirect direct(&sim);
    for (int i = 0; i < cameras; ++i)
        direct.setPictures(i, pictures, H264Format, width, height);
    if (!sim.start(quint16(port))) {
        QTextStream(stderr) << "tarnsim: cannot listen on 127.0.0.1 ports " << port << " and "
                            << port + 1 << "\n";
        return 1;
    }
    direct.start(1000 / fps);

    // Live frames for the sockets that asked for a camera.
    int next = 0;
    QTimer live;
    QObject::connect(&live, &QTimer::timeout, [&] {
        const auto &packet = packets.at(std::size_t(next));
        const qint64 time = QCoreTimeUtils::mSecsToLocalFileTime(QDateTime::currentMSecsSinceEpoch());
        for (int i = 0; i < cameras; ++i)
            sim.sendLivePicture(i, H264Format, width, height, packet.data, packet.key, time);
        next = (next + 1) % int(packets.size());
    });
    live.start(1000 / fps);

    QTimer toggler;
    QObject::connect(&toggler, &QTimer::timeout,
                     [&] { sim.setInputState(0, !(sim.inputStates() & 1u)); });
    if (toggle > 0 && inputs > 0)
        toggler.start(toggle * 1000);

    if (seconds > 0)
        QTimer::singleShot(seconds * 1000, &application, &QCoreApplication::quit);
    std::signal(SIGINT, requestStop);
    std::signal(SIGTERM, requestStop);
    QTimer stopPoll;
    QObject::connect(&stopPoll, &QTimer::timeout, [&] {
        if (g_stopRequested)
            application.quit();
    });
    stopPoll.start(100);

    QTextStream out(stdout);
    out << "tarnsim: listening on 127.0.0.1:" << sim.port() << " and " << sim.port() + 1
        << " with " << cameras << " camera(s) of " << width << "x" << height << " at " << fps
        << " fps";
    if (archived)
        out << ", archive of the last " << archiveHours << " hour(s)";
    out << Qt::endl;
    const int code = application.exec();

    live.stop();
    toggler.stop();
    direct.stop();
    sim.stop();
    QTextStream(stdout) << "tarnsim: stopped" << Qt::endl;
    return code;
}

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
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QMap>
#include <QtCore/QTextStream>
#include <QtCore/QTimer>

#include <algorithm>
#include <csignal>
#include <numeric>

namespace {

// Frame 14 format code of H.264 in the media part.
constexpr int H264Format = 5;
constexpr int MaxCameras = 32; // the recorder's camera masks are 32-bit words
// Also the upper limit of --inputs, one number that sets how many inputs and how many outputs
// there are. It keeps the shift for their mask in main() well inside 32 bits: 16 gives 0xFFFF.
constexpr int MaxInputs = 16;

// Set by SIGINT and SIGTERM; the event loop polls it (a handler may not call Qt).
volatile std::sig_atomic_t g_stopRequested = 0;

// Only stores the flag; the stopPoll timer in main() sees it within about 100 ms and quits the
// event loop, so a signal leads through the same orderly stop as the end of --seconds.
void requestStop(int)
{
    g_stopRequested = 1;
}

// Prints when each playback connection asks the recorded range, so that a
// run can tell when a viewer stopped asking (the recordings ended for it).
class RangeRequestLog final : public TarnSimExtension
{
public:
    // Other frame types and range requests on connections of another role pass without a line. The
    // temporary stream flushes when the statement ends, so each line comes out at once and its
    // time can be compared with other output.
    void onFrame(TarnSimSession &session, int type, const QByteArray &) override
    {
        if (type == TarnFrameType::RangeRequest && session.role() == TarnSimRole::Second)
            QTextStream(stderr) << "tarnsim: range request at "
                                << QDateTime::currentMSecsSinceEpoch() << "\n";
    }
};

// Reads one option as a whole number within the inclusive range low to high. A bad value is
// reported and clears *ok, but is still returned (0 for text that is no number), so the caller can
// go through all its options and show every mistake in one run. *ok is never set to true here: the
// caller starts it as true, shares it between calls and must test it before using a result. For
// example "--fps 31" prints the range 1 to 30, returns 31 and leaves *ok false.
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

// Checks the options, encodes the pictures once, sets up archive, simulator and direct streams,
// listens, and only then starts the timers that feed them from the event loop. The exit code is 2
// for an option value out of its range and 1 when encoding, dumping or listening fails; otherwise
// it is the event loop's own, 0 after quit().
int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("A simulated TARN recorder on 127.0.0.1."));
    parser.addHelpOption();
    // Defaults are text and go through intOption() like typed values, so they have to lie in the
    // ranges checked below. Options without a value name are plain switches, read with isSet().
    parser.addOptions({
        {QStringLiteral("port"), QStringLiteral("Base port (0: any free pair)."),
         QStringLiteral("port"), QStringLiteral("9000")},
        {QStringLiteral("cameras"), QStringLiteral("Number of cameras (1-32)."),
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
        // Live video.
        {QStringLiteral("camera-like"),
         QStringLiteral("Send a camera-like stream (noise, High profile, CABAC, deblocking) "
                        "instead of the fast gradient.")},
        {QStringLiteral("dump-stream"),
         QStringLiteral("Write the live stream at each size it is sent in to DIR/WxH.h264 "
                        "(H.264 Annex B) before starting."),
         QStringLiteral("dir")},
    });
    // The archive's options.
    parser.addOption({QStringLiteral("archive-hours"),
                      QStringLiteral("Hours recorded before the start (1-168)."),
                      QStringLiteral("n"), QStringLiteral("2")});
    parser.addOption({QStringLiteral("no-archive"), QStringLiteral("Serve no archive.")});
    parser.addOption({QStringLiteral("recording-ended"),
                      QStringLiteral("The recordings ended n minutes before the start (0: they "
                                     "go on), without an end marker (see --end-marker)."),
                      QStringLiteral("n"), QStringLiteral("0")});
    parser.addOption({QStringLiteral("recording-stops"),
                      QStringLiteral("The recorder records nothing more n seconds after the start "
                                     "(0: it goes on recording), without an end marker (see "
                                     "--end-marker)."),
                      QStringLiteral("n"), QStringLiteral("0")});
    parser.addOption({QStringLiteral("record-interval"),
                      QStringLiteral("One recorded picture every n ms on every camera, as a camera "
                                     "recorded at a slow rate (0: at the live rate)."),
                      QStringLiteral("ms"), QStringLiteral("0")});
    parser.addOption({QStringLiteral("record-intervals"),
                      QStringLiteral("One recorded picture every n ms on each camera, in camera "
                                     "order, comma-separated (e.g. 1000,10000), as cameras set "
                                     "to rates of their own; the cameras after the list at "
                                     "--record-interval."),
                      QStringLiteral("ms,ms,..."), QString()});
    parser.addOption({QStringLiteral("end-marker"),
                      QStringLiteral("Mark the end of the recordings: a frame request that reaches "
                                     "it gets a frame without payload after the last frame, as "
                                     "recorders that say where their data end.")});
    parser.addOption({QStringLiteral("frame-span"),
                      QStringLiteral("Count each picture's own span: the recorded range ends a "
                                     "picture interval after the last picture, and the map marks "
                                     "that interval.")});
    parser.addOption({QStringLiteral("open-live-requests"),
                      QStringLiteral("Keep a frame request at the live edge open and send the "
                                     "pictures as they are recorded.")});
    parser.addOption({QStringLiteral("answer-delay"),
                      QStringLiteral("Answer the archive's range, seek and map requests n ms late, "
                                     "as a recorder slow to answer."),
                      QStringLiteral("ms"), QStringLiteral("0")});
    parser.addOption({QStringLiteral("range-delay"),
                      QStringLiteral("Answer the playback's range requests n ms later still, "
                                     "seeks and frames as always."),
                      QStringLiteral("ms"), QStringLiteral("0")});
    parser.addOption({QStringLiteral("lose-ranges"),
                      QStringLiteral("Leave every n-th range request of playback unanswered."),
                      QStringLiteral("n"), QStringLiteral("0")});
    parser.addOption({QStringLiteral("log-range-requests"),
                      QStringLiteral("Print the time (ms since 1970) of each range request of a "
                                     "playback connection on the standard error.")});
    parser.addOption({QStringLiteral("nagle"),
                      QStringLiteral("Send with Nagle's algorithm on, as some recorders do.")});
    // Handles --help and unknown options by ending the program itself, so the code below meets
    // known options only. Whether their values make sense is still to be checked.
    parser.process(application);

    bool ok = true;
    // The highest base port is 65534 because the port above it is used too, which is then 65535.
    const int port = intOption(parser, QStringLiteral("port"), 0, 65534, &ok);
    const int cameras = intOption(parser, QStringLiteral("cameras"), 1, MaxCameras, &ok);
    const int inputs = intOption(parser, QStringLiteral("inputs"), 0, MaxInputs, &ok);
    // Width and height are rounded down to even numbers after the range check: 641 becomes 640.
    // The lower limit of 16 is even itself, so rounding cannot take a valid size below it.
    const int width = intOption(parser, QStringLiteral("width"), 16, 1920, &ok) & ~1;
    const int height = intOption(parser, QStringLiteral("height"), 16, 1080, &ok) & ~1;
    const int fps = intOption(parser, QStringLiteral("fps"), 1, 30, &ok);
    const int seconds = intOption(parser, QStringLiteral("seconds"), 0, 86400, &ok);
    const int toggle = intOption(parser, QStringLiteral("toggle-input"), 0, 3600, &ok);
    const bool archived = !parser.isSet(QStringLiteral("no-archive"));
    // The archive's numbers are checked even with --no-archive, so a bad value is an error in
    // either case.
    const int archiveHours = intOption(parser, QStringLiteral("archive-hours"), 1, 168, &ok);
    // The limit is 10080 minutes, the same 168 hours that --archive-hours can reach.
    const int endedMinutes = intOption(parser, QStringLiteral("recording-ended"), 0, 60 * 168, &ok);
    const int recordInterval = intOption(parser, QStringLiteral("record-interval"), 0, 60000, &ok);
    const int stopsSeconds = intOption(parser, QStringLiteral("recording-stops"), 0, 86400, &ok);
    const int answerDelay = intOption(parser, QStringLiteral("answer-delay"), 0, 60000, &ok);
    const int rangeDelay = intOption(parser, QStringLiteral("range-delay"), 0, 60000, &ok);
    const int loseRanges = intOption(parser, QStringLiteral("lose-ranges"), 0, 1000000, &ok);
    // Each camera's recording period (0: the others').
    QList<int> cameraIntervals;
    const QString intervalList = parser.value(QStringLiteral("record-intervals"));
    // The position in the list is the camera number. Empty parts are dropped, so "1000,,5000" sets
    // cameras 0 and 1 and does not skip one. Spaces around a number are accepted; 0 is refused,
    // unlike in --record-interval, where it selects the live rate. The first bad item ends the
    // loop, so the message appears once.
    for (const QString &item : intervalList.split(u',', Qt::SkipEmptyParts)) {
        bool valid = false;
        const int value = item.trimmed().toInt(&valid);
        if (!valid || value < 1 || value > 60000) {
            QTextStream(stderr) << "tarnsim: --record-intervals must list numbers from 1 to "
                                   "60000, separated by commas\n";
            ok = false;
            break;
        }
        cameraIntervals.append(value);
    }
    // Compared only while everything before was valid, since the number of cameras may itself have
    // been refused. Each list index is later used as a channel number, so it has to stay below the
    // number of cameras.
    if (ok && cameraIntervals.size() > cameras) {
        QTextStream(stderr) << "tarnsim: --record-intervals lists more than " << cameras
                            << " camera(s)\n";
        ok = false;
    }
    if (!ok)
        return 2;

    // Two seconds of pictures, one key picture a second, sent in a loop; live
    // also at half and quarter size for sockets that ask for a small picture.
    QList<QSize> sizes{QSize(width, height)};
    // 640x360 adds 320x180 and 160x90. A size with a side under 16 is left out: 40x40 adds 20x20
    // but not 10x10. The full size stays at index 0, and the order of this list is also the order
    // of the encoded streams, so one index fits both.
    for (int divisor : {2, 4}) {
        const QSize size((width / divisor) & ~1, (height / divisor) & ~1);
        if (size.width() >= 16 && size.height() >= 16)
            sizes.append(size);
    }
    // At 10 fps this makes 20 pictures with a key picture every 10, for each size in the list.
    // Everything sent later, live, direct or from the archive, comes from these packets; nothing
    // is encoded while the simulator runs.
    const auto streams = kivtest::encodeTestStreams(
        kivtest::TestCodec::H264, sizes, 2 * fps, fps,
        parser.isSet(QStringLiteral("camera-like")) ? kivtest::TestPictures::CameraLike
                                                    : kivtest::TestPictures::Gradient);
    // The first stream is the full size, which the archive and the direct streams use as well, so
    // nothing can be served without it.
    if (streams.empty() || streams.front().empty()) {
        QTextStream(stderr) << "tarnsim: the H.264 encoder could not be opened\n";
        return 1;
    }
    const auto &packets = streams.front();
    // The live timer uses one index for every size and sends the full-size packet's key flag with
    // all of them. A shorter stream would be read past its end.
    for (const auto &stream : streams) {
        if (stream.size() != packets.size()) {
            QTextStream(stderr) << "tarnsim: the stream sizes differ in length\n";
            return 1;
        }
    }
    if (parser.isSet(QStringLiteral("dump-stream"))) {
        const QDir dir(parser.value(QStringLiteral("dump-stream")));
        for (qsizetype i = 0; i < sizes.size(); ++i) {
            QFile file(dir.filePath(
                QStringLiteral("%1x%2.h264").arg(sizes.at(i).width()).arg(sizes.at(i).height())));
            bool written = file.open(QIODevice::WriteOnly | QIODevice::Truncate);
            // Once opening or a write has failed, the flag stays false and the remaining packets
            // are skipped, so a single test after the loop covers the whole file. A short write
            // counts as a failure too.
            for (const auto &packet : streams.at(size_t(i)))
                written = written && file.write(packet.data) == packet.data.size();
            if (!written) {
                QTextStream(stderr) << "tarnsim: cannot write " << file.fileName() << "\n";
                return 1;
            }
        }
    }
    QList<TarnSimDirect::Picture> pictures;
    for (const auto &packet : packets)
        pictures.append({packet.data, packet.key});

    // Locals are destroyed in reverse order: archive and rangeLog, declared before sim, still
    // exist while sim is being destroyed.
    TarnSimArchive archive; // an extension outlives the simulator's stop
    RangeRequestLog rangeLog;
    // Stays 0 unless --recording-stops takes effect; the start message uses that to decide whether
    // to print the two times.
    qint64 stopsAt = 0; // the recording's stop (--recording-stops), ms since 1970
    qint64 lastPictureAt = 0; // the last picture recorded before that stop
    TarnSim sim;
    // Without --login no user is set and a given --password is not used.
    if (parser.isSet(QStringLiteral("login")))
        sim.setUser(parser.value(QStringLiteral("login")), parser.value(QStringLiteral("password")));
    sim.setRecorderName(parser.value(QStringLiteral("name")));
    sim.setNagle(parser.isSet(QStringLiteral("nagle")));
    if (parser.isSet(QStringLiteral("log-range-requests")))
        sim.addExtension(&rangeLog);
    // Bit i stands for camera i, so 4 cameras give 0xF. The full 32 are a case of their own
    // because shifting a 32-bit value by 32 is undefined.
    const quint32 cameraMask = cameras == 32 ? ~0u : (1u << cameras) - 1;
    // The archive: the live pictures on every camera, recorded from a few
    // hours before the start on.
    if (archived) {
        QList<TarnSimArchive::Picture> recorded;
        for (const auto &packet : packets)
            recorded.append({packet.data, packet.key});
        // Whole milliseconds: 10 fps gives 100, 30 fps gives 33.
        const int cameraPeriodMs = recordInterval > 0 ? recordInterval : 1000 / fps;
        // The loop's times are the ones every camera's period is a whole
        // number of.
        int periodMs = cameraPeriodMs;
        // The greatest common divisor becomes the loop's step. At 10 fps with --record-intervals
        // 250,1000 it goes from 100 to 50 and stays 50: camera 0 then records every 5th step,
        // camera 1 every 20th and the cameras after the list, at 100 ms, every 2nd.
        for (qsizetype i = 0; i < cameraIntervals.size(); ++i) {
            periodMs = std::gcd(periodMs, cameraIntervals.at(i));
            archive.setLoopChannelPeriod(int(i), cameraIntervals.at(i));
        }
        // Continues where the list ended: with two listed periods and four cameras, this sets
        // cameras 2 and 3.
        for (int i = int(cameraIntervals.size()); i < cameras; ++i)
            archive.setLoopChannelPeriod(i, cameraPeriodMs);
        // On the loop's own grid: restarted with the same options, the
        // simulator serves the same pictures at the same times.
        const qint64 loopBegin = archive.serveRecentLoop(sim, cameraMask, cameraMask, recorded,
                                                         H264Format, width, height, periodMs,
                                                         archiveHours, true);
        // The archive's clock stands still at a moment before the start, so its time never moves
        // on. This option wins when --recording-stops is given as well.
        if (endedMinutes > 0) {
            const qint64 ended = QDateTime::currentMSecsSinceEpoch() - endedMinutes * 60000LL;
            archive.setClock([ended] { return ended; });
        } else if (stopsSeconds > 0) {
            // Recorded up to now, until the stop; nothing after it.
            stopsAt = QDateTime::currentMSecsSinceEpoch() + stopsSeconds * 1000LL;
            // Each camera's last picture is the last multiple of its own period, counted from
            // loopBegin, that is not after the stop; the latest of them is kept. With a stop 10250
            // ms after loopBegin, a period of 1000 gives 10000 and one of 300 gives 10200, so
            // 10200 is reported.
            for (int i = 0; i < cameras; ++i) {
                const qint64 own = i < cameraIntervals.size() ? cameraIntervals.at(i)
                                                              : cameraPeriodMs;
                lastPictureAt = std::max(lastPictureAt, stopsAt - (stopsAt - loopBegin) % own);
            }
            // Follows the real time up to the stop and then stays there.
            archive.setClock(
                [stopsAt] { return std::min(QDateTime::currentMSecsSinceEpoch(), stopsAt); });
        }
        archive.setEndMarker(parser.isSet(QStringLiteral("end-marker")));
        archive.setFrameSpan(parser.isSet(QStringLiteral("frame-span")) ? periodMs : 0);
        archive.setOpenRequestsAtLiveEdge(parser.isSet(QStringLiteral("open-live-requests")));
        archive.setAnswerDelay(answerDelay);
        archive.setRangeDelay(rangeDelay);
        archive.setLoseRangeRequestsEvery(loseRanges);
    } else {
        // With an archive, serveRecentLoop() is handed the camera masks instead, cameraMask for
        // both; here the second one is empty.
        sim.setCameraMasks(cameraMask, 0);
    }
    // Names count from 1 while channels count from 0, so channel 0 is "Camera 1". Inputs and
    // outputs below do the same.
    for (int i = 0; i < cameras; ++i)
        sim.setCamera(i, QStringLiteral("Camera %1").arg(i + 1));
    const quint32 objectMask = inputs ? ((1u << inputs) - 1) : 0;
    // The first mask holds camera 0 alone, however many cameras there are. Inputs and outputs
    // share one mask, 0xF for the default of 4.
    sim.setObjectMasks(cameraMask & 0x1, objectMask, objectMask);
    for (int i = 0; i < inputs; ++i) {
        sim.setInputName(i, QStringLiteral("Input %1").arg(i + 1));
        sim.setOutputName(i, QStringLiteral("Output %1").arg(i + 1));
    }

    // Keeps working on sim through the pointer, so it is declared after it and stopped before it.
    TarnSimDirect direct(&sim);
    for (int i = 0; i < cameras; ++i)
        direct.setPictures(i, pictures, H264Format, width, height);
    // With --port 0 the numbers in use are known only after this call, which is why the start
    // message asks sim.port() and does not print the option.
    if (!sim.start(quint16(port))) {
        QTextStream(stderr) << "tarnsim: cannot listen on 127.0.0.1 ports " << port << " and "
                            << port + 1 << "\n";
        return 1;
    }
    direct.start(1000 / fps);

    // Live frames for the sockets that asked for a camera.
    int next = 0;
    QTimer live;
    // Every tick sends the same picture to all cameras, in every size, and leaves the choice of
    // size for each socket to the simulator. The lambdas here capture main()'s locals by
    // reference, which holds because they run only inside exec() below.
    QObject::connect(&live, &QTimer::timeout, [&] {
        const auto &packet = packets.at(std::size_t(next));
        // Taken once per tick, so all cameras carry the same time for the same picture.
        const qint64 time = QCoreTimeUtils::mSecsToLocalFileTime(QDateTime::currentMSecsSinceEpoch());
        QList<TarnSimLiveVariant> variants;
        for (qsizetype v = 0; v < sizes.size(); ++v)
            variants.append({sizes.at(v).width(), sizes.at(v).height(),
                             streams.at(size_t(v)).at(std::size_t(next)).data});
        for (int i = 0; i < cameras; ++i)
            sim.sendLivePicture(i, H264Format, variants, packet.key, time);
        // After the last picture the loop goes back to the first one, which is a key picture, so a
        // decoder can go on without the pictures before it.
        next = (next + 1) % int(packets.size());
    });
    live.setTimerType(Qt::PreciseTimer); // a coarse timer loses pictures at 25 fps
    live.start(1000 / fps);

    // What the viewers ask for and get, whenever that changes: a line per
    // size asked, with the size sent for it.
    QString askedReport;
    QTimer asked;
    // Counts, over all command connections, how many cameras are asked at each size; two viewers
    // with the same camera at the same size count as two. The map keeps the sizes sorted, so an
    // unchanged situation gives the same text and comparing strings is enough to find a change.
    QObject::connect(&asked, &QTimer::timeout, [&] {
        QMap<QPair<int, int>, int> counts;
        for (const TarnSimSessionInfo &session : sim.sessions()) {
            if (session.role != TarnSimRole::Command0)
                continue;
            for (auto it = session.pictureSizes.cbegin(); it != session.pictureSizes.cend(); ++it) {
                // A size can be stored for a channel that is not being requested now, so the
                // channel's mask bit decides. Testing the number against the cameras first also
                // keeps the shift below 32.
                if (it.key() < cameras && (session.channelMask >> it.key()) & 1u)
                    ++counts[{it.value().width(), it.value().height()}];
            }
        }
        QString report;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
            // The answer is an index into sizes, chosen by the simulator's own rule for live
            // pictures, so the report needs no second copy of that rule.
            const QSize sent = sizes.at(
                TarnSim::liveVariantFor(sizes, QSize(it.key().first, it.key().second)));
            report += QStringLiteral("tarnsim: live pictures asked at %1x%2 for %3 camera(s), "
                                     "sent at %4x%5\n")
                          .arg(it.key().first).arg(it.key().second).arg(it.value())
                          .arg(sent.width()).arg(sent.height());
        }
        // When the last viewer leaves, the report becomes empty: nothing is printed, but the empty
        // text is remembered, so the same request made later is reported again. The flush lets a
        // reader at the other end of a pipe see the line at once.
        if (report != askedReport) {
            askedReport = report;
            QTextStream(stdout) << report << Qt::flush;
        }
    });
    asked.start(1000);

    QTimer toggler;
    // Flips the state read at that moment, so a change made in between from elsewhere is reversed
    // and not overwritten by a remembered value.
    QObject::connect(&toggler, &QTimer::timeout,
                     [&] { sim.setInputState(0, !(sim.inputStates() & 1u)); });
    // With --inputs 0 there is no input 0 to toggle, so the timer stays off.
    if (toggle > 0 && inputs > 0)
        toggler.start(toggle * 1000);

    // The longest run, 86400 seconds, is 86400000 ms and fits an int.
    if (seconds > 0)
        QTimer::singleShot(seconds * 1000, &application, &QCoreApplication::quit);
    // Until these two calls a signal ends the program at once by its default action; from here on
    // it goes through the orderly stop below.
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
    if (archived) {
        out << ", archive of the last " << archiveHours << " hour(s)";
        if (recordInterval > 0)
            out << " at one picture every " << recordInterval << " ms";
        // The periods are printed as they were typed, and the cameras are counted from 1 as in
        // their names.
        if (!cameraIntervals.isEmpty())
            out << " (cameras 1 to " << cameraIntervals.size() << " every "
                << intervalList << " ms)";
        if (stopsAt > 0)
            out << ", recording stops at " << stopsAt << " (last picture at " << lastPictureAt
                << ", ms since 1970)";
    }
    // Flushed before the event loop starts, so a script can wait for this line to know that the
    // ports are open.
    out << Qt::endl;
    const int code = application.exec();

    // The timers that call into sim go first, then direct, which uses sim, and sim last. The
    // archive is still alive at that point, as an extension has to be.
    live.stop();
    asked.stop();
    toggler.stop();
    direct.stop();
    sim.stop();
    QTextStream(stdout) << "tarnsim: stopped" << Qt::endl;
    return code;
}

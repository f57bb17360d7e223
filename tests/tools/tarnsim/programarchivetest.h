#pragma once

// The whole program's archive path for the simulated recorder's tests: the
// simulator serving a looped recording, the core with the recorder plug-in
// connected to it over TCP, and the client's archive players and browser.
// Used from the test thread; the plug-in's objects are reached on the
// network thread through onNetwork.

#include "tools/tarnsim/tarnsimarchive.h"

#include "client/archive/qarchmapbarwidget.h"
#include "client/archive/qarchmapfullwidget.h"
#include "client/archive/qkivarchive.h"
#include "client/archive/qkivarchiveplayer.h"
#include "client/archive/qkivarchiveplayerview.h"
#include "client/base/archiveinterface.h"
#include "client/base/iconmanagerinterface.h"
#include "core/app/ifcallback.h"
#include "core/app/ifframe.h"
#include "core/app/ifnotify.h"
#include "core/app/ifobjectmanager.h"
#include "core/app/qcoretaskscheduler2.h"
#include "core/app/qcoretimeutils.h"
#include "core/app/qframequeue.h"
#include "core/assembly/qapp.h"
#include "core/network/qnetworkmanager.h"
#include "core/objects/ifdevicemanager.h"
#include "core/objects/ifobjectproxy.h"
#include "core/objects/ifvideochannel.h"
#include "core/objects/ifvideostream.h"
#include "messages/qtarnmessages.h"
#include "messages/qtarnrecords.h"
#include "plugins/tarn/qtarnarchive.h"
#include "plugins/tarn/qtarnarchiveconnection2.h"
#include "plugins/tarn/qtarnarchivestream.h"
#include "plugins/tarn/qtarnaviexportconnection.h"
#include "plugins/tarn/qtarnrecordingsquery.h"
#include "plugins/tarn/qtarnconnection.h"
#include "plugins/tarn/qtarnlink.h"
#include "plugins/tarn/tarnprotocol.h"
#include "tests/client/app/fakekiv.h"
#include "tests/client/archive/fakeicons.h"
#include "tests/support/kivtest.h"
#include "tests/support/picturelog.h"
#include "tests/support/tarnplugintestapp.h"
#include "tools/tarnsim/tarnsim.h"
#include "tools/tarnsim/tarnsimexport.h"

#include <QtCore/QDateTime>
#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtCore/QMutex>
#include <QtCore/QSet>
#include <QtGui/QMouseEvent>
#include <QtGui/QPixmap>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <limits>
#include <map>
#include <memory>
#include <ostream>
namespace programarchivetest {

// The program's archive: its picture sequence (two seconds at 10 fps, a key
// picture every second) looped on every camera from two hours back on.
constexpr int Fps = 10;
constexpr int PeriodMs = 1000 / Fps;
constexpr int Pictures = 2 * Fps;
constexpr int H264Format = 5;
constexpr int TextFormat = 21;
constexpr int Width = 64;
constexpr int Height = 48;
constexpr qint64 Hours = 2;
constexpr quint32 Cameras = 0x3;

// Coded once per process: every recording and the tile's checks see the
// same bytes.
inline const std::vector<kivtest::EncodedPacket> &programPackets()
{
    static const std::vector<kivtest::EncodedPacket> packets
        = kivtest::encodeTestStream(kivtest::TestCodec::H264, Width, Height, Pictures, Fps);
    return packets;
}

inline QList<TarnSimArchive::Picture> programPictures()
{
    QList<TarnSimArchive::Picture> pictures;
    for (const auto &packet : programPackets())
        pictures.append({packet.data, packet.key});
    return pictures;
}

// The times of the coded pictures a stream hands out, its status texts (the
// tile's), and the texts of finished exports.
class Log final : public QUnknownObject<IfCallback>
{
public:
    void invoke(int, IfUnknownInterface *object, qint64) override
    {
        QMutexLocker locker(&m_lock);
        if (auto frame = QIfPtr<IfFrame>::query(object)) {
            if (frame->meta()->format() == H264Format) {
                m_times.append(frame->meta()->time());
                m_arrivals.append(QDateTime::currentMSecsSinceEpoch());
                m_codes.append(QByteArray(reinterpret_cast<const char *>(frame->data()),
                                          frame->size()));
                m_keys.append(frame->meta()->keyFrame() == 1);
            }
            else if (frame->meta()->format() == TextFormat) { // UTF-16, zero-terminated
                m_texts.append(
                    QString::fromUtf16(reinterpret_cast<const char16_t *>(frame->data())));
                m_picturesBeforeLastText = m_times.size();
            }
        } else if (auto finished = QIfPtr<IfTarnExportAviFinished>::query(object)) {
            m_finished.append(static_cast<QTarnExportAviFinishedData *>(finished->data())->message);
        }
    }
    QList<qint64> times() const
    {
        QMutexLocker locker(&m_lock);
        return m_times;
    }
    // times() and when each was handed out (wall clock, milliseconds since
    // 1970), read together: pictures go on arriving.
    std::pair<QList<qint64>, QList<qint64>> timesAndArrivals() const
    {
        QMutexLocker locker(&m_lock);
        return {m_times, m_arrivals};
    }
    // Each coded picture as handed out: its time, when (wall clock), its
    // bytes and whether it is a key picture.
    struct Coded
    {
        qint64 time = 0;
        qint64 arrival = 0;
        QByteArray code;
        bool key = false;
    };
    QList<Coded> coded() const
    {
        QMutexLocker locker(&m_lock);
        QList<Coded> out;
        for (qsizetype i = 0; i < m_times.size(); ++i)
            out.append({m_times[i], m_arrivals[i], m_codes[i], m_keys[i]});
        return out;
    }
    QStringList finished() const
    {
        QMutexLocker locker(&m_lock);
        return m_finished;
    }
    QString lastText() const
    {
        QMutexLocker locker(&m_lock);
        return m_texts.isEmpty() ? QString() : m_texts.last();
    }
    // Every status text handed out, in order.
    QStringList texts() const
    {
        QMutexLocker locker(&m_lock);
        return m_texts;
    }
    // How often the stream handed out the text `text`.
    qsizetype textCount(const QString &text) const
    {
        QMutexLocker locker(&m_lock);
        return m_texts.count(text);
    }
    // The tile shows the picture at `times()[index]` (or a later one) rather than a text.
    bool pictureAfterLastText(qsizetype index) const
    {
        QMutexLocker locker(&m_lock);
        return index >= m_picturesBeforeLastText;
    }

private:
    mutable QMutex m_lock;
    QList<qint64> m_times;
    QList<qint64> m_arrivals;
    QList<QByteArray> m_codes;
    QList<bool> m_keys;
    QStringList m_texts;
    qsizetype m_picturesBeforeLastText = 0;
    QStringList m_finished;
};

// A click as a person's: a press and a release of the left button on the widget.
inline void click(QWidget *widget)
{
    const QPointF at = QRectF(widget->rect()).center();
    const QPointF global = widget->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

// The simulated recorder set up as the program sets it up, the core with the
// recorder plug-in connected to it over TCP, and the client's archive players.
class ProgramArchiveTest : public kivtest::TempDir
{
protected:
    // The archive as the program serves it.
    virtual void serveArchive()
    {
        begin = recordings.serveRecentLoop(sim, Cameras, Cameras, programPictures(), H264Format,
                                           Width, Height, PeriodMs, Hours);
    }

    void SetUp() override
    {
        // Every picture handed to the tile is decoded, however late: a
        // picture missing from its decoded ones was refused.
        QFrameQueue::setDefaultWindow(std::numeric_limits<int>::max());
        serveArchive();
        sim.setUser(QStringLiteral("admin"), QStringLiteral("secret"));
        sim.setServerStatePeriod(0);
        ASSERT_TRUE(sim.start());

        app = std::make_unique<TarnPluginTestApp>(path());
        app->init();
        ASSERT_TRUE(app->connectProfile());
        ASSERT_TRUE(
            app->app()->deviceManager()->deviceInfo(QStringLiteral("tarn.001"), info.put()));
        const QTarnServer server {QStringLiteral("127.0.0.1"), sim.port(), QStringLiteral("admin"),
                                  QStringLiteral("secret")};
        onNetwork([&] {
            QNetworkManager *network = app->app()->coreNetworkManager();
            connection = new QTarnConnection(info.get(), app->app(), server, network->scheduler(),
                                             network->socketFactory(), nullptr);
        });
        ASSERT_TRUE(kivtest::waitUntil([&] {
            QString text;
            onNetwork([&] { text = connection->stateText(); });
            return text == QStringLiteral("Connected");
        }));

        kiv.setCore(app->app());
        kiv.setGuiThread(&gui);
        kiv.setIcons(&icons);
        archive = std::make_unique<QKivArchive>(nullptr, &kiv);
        kiv.setArchive(archive.get());
        archive->start();
        player = archive->player(0);
        ASSERT_NE(player, nullptr);
    }

    void TearDown() override
    {
        if (watched && checkTile) {
            EXPECT_TRUE(picturesDecodedWhole());
        }
        browser.reset();
        if (watched) {
            stream(0)->unsubscribeCoded(1);
            stream(0)->codedFrameNotify()->remove(log.get(), 0);
            stream(0)->unsubscribeDecoded(TileClient);
            stream(0)->frameNotify()->remove(tile.get(), 0);
        }
        archive.reset();
        if (connection)
            onNetwork([&] {
                delete connection;
                connection = nullptr;
            });
        info.clear();
        if (app) {
            app->disconnectProfile();
            app->exit();
            app.reset();
        }
        sim.stop();
        QFrameQueue::setDefaultWindow(QFrameQueue::DefaultWindowMs);
    }

    void onNetwork(const std::function<void()> &work) const { app->onNetworkThread(work); }

    // Stream `index` (0 unless given) of camera `camera`'s archive video
    // channel; each index has a playback connection of its own.
    IfVideoStream *stream(int camera, int index = 0) const
    {
        QIfPtr<IfVideoChannel> channel;
        app->app()->objectManager()->queryObject(
            info->objectKey(QStringLiteral("video"), camera, 0), IfVideoChannel::IID,
            reinterpret_cast<void **>(channel.put()));
        return channel ? channel->stream(index) : nullptr;
    }

    // An archive tile on camera 0 and a map range around the recording, as
    // the archive browser shows them.
    void showArchive()
    {
        watchCamera();
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        player->setMapRange(now - 23 * 3600000LL, now + 3600000);
        waitForPlayback();
    }

    // The playback stream reads the cameras of `mask`, its seek for them
    // sent.
    bool readsCameras(quint32 mask)
    {
        return kivtest::waitUntil([&] {
            quint32 channels = 0;
            bool pending = true;
            onNetwork([&] {
                QTarnArchiveStream *s = connection->archive()->playbackConnection(0)->stream();
                channels = s->channelMask();
                pending = s->isReseekPending();
            });
            return channels == mask && !pending;
        });
    }

    // An archive tile on camera 0: its coded pictures and, as a shown tile
    // has them, its decoded ones.
    void watchCamera()
    {
        IfVideoStream *s = stream(0);
        ASSERT_NE(s, nullptr);
        s->codedFrameNotify()->add(log.get(), 0);
        ASSERT_TRUE(s->subscribeCoded(1, Width, Height));
        s->frameNotify()->add(tile.get(), 0);
        ASSERT_TRUE(s->subscribeDecoded(TileClient, Width, Height));
        watched = true;
    }

    // The tile showed every coded picture handed out to it, each decoded
    // whole: none refused by its decoder for want of a key picture (after a
    // status text), none missing, none decoded on the wrong references (its
    // luma as the same picture decoded in order from its key picture). The
    // decode queues of these tests drop no backlog (SetUp), so that every
    // picture handed out is decoded. Pictures shown again (a decoder's
    // lead-in after a text) are checked as decoded whole.
    ::testing::AssertionResult picturesDecodedWhole() const
    {
        return picturesDecodedWhole(*log, *tile);
    }
    // The same for another tile's logs.
    ::testing::AssertionResult picturesDecodedWhole(const Log &log,
                                                    const kivtest::PictureLog &tile) const
    {
        static const QHash<QByteArray, quint32> sums = kivtest::decodedChecksums(
            programPackets(), Width, Height, app->app()->frameAllocator());
        const QList<Log::Coded> coded = log.coded();
        if (coded.isEmpty())
            return ::testing::AssertionSuccess();
        // Decoding runs on the CPU pool: the last picture handed out has
        // been decoded after a moment.
        kivtest::waitUntil([&] { return tile.shown(coded.last().time); }, 2000);
        for (qsizetype i = 0; i < coded.size(); ++i) {
            if (!tile.shown(coded[i].time))
                return ::testing::AssertionFailure()
                    << "picture " << i << " of " << coded.size() << " (" << coded[i].time - begin
                    << " ms into the recordings, " << (coded[i].key ? "key" : "predicted")
                    << ") handed to the tile but never shown";
        }
        // What each time's pictures decode to (a clock standing still gives
        // several pictures one time).
        // Pictures not of the program's sequence (a test's own), and those
        // of a time that several pictures share (a clock standing still:
        // which one a decoded picture is cannot be told), are not checked.
        QHash<qint64, quint32> right;
        QSet<qint64> seen;
        QSet<qint64> unchecked;
        for (const Log::Coded &c : coded) {
            if (seen.contains(c.time) || !sums.contains(c.code))
                unchecked.insert(c.time);
            seen.insert(c.time);
            right.insert(c.time, sums.value(c.code));
        }
        for (const qint64 time : unchecked)
            right.remove(time);
        for (const kivtest::PictureLog::Picture &p : tile.pictures()) {
            if (right.contains(p.time) && right.value(p.time) != p.checksum) {
                const QList<quint32> all = sums.values();
                const auto index = all.indexOf(p.checksum);
                return ::testing::AssertionFailure()
                    << "the picture " << p.time - begin << " ms into the recordings decoded wrong ("
                    << (index < 0 ? "as no picture of the sequence"
                                  : "as another picture of the sequence")
                    << ")";
            }
        }
        return ::testing::AssertionSuccess();
    }

    // The pictures handed out to a tile (`log`) are the recordings' at their
    // camera's pace: the first is the key picture that the seek to
    // `seeks[0]` starts from, and each one after it comes one recording
    // period (`periodMs`) after the one before, none missing and none twice,
    // through the seek's bring-up to the seek time and on to the last one
    // handed out; only a later seek of `seeks` (in order) starts over, at its
    // own key picture. Each is the loop's picture of its time: the program's
    // sequence from `begin` on, which starts over at each loop's end at the
    // same pace. Pictures shown again after a status text (the key lead) go
    // to the decoder only: they are not handed out again.
    ::testing::AssertionResult picturesOnePeriodApart(const Log &log, const QList<qint64> &seeks,
                                                      qint64 periodMs = PeriodMs) const
    {
        const std::vector<kivtest::EncodedPacket> &packets = programPackets();
        const qint64 count = qint64(packets.size());
        const auto pictureAt = [&](qint64 time) -> const kivtest::EncodedPacket & {
            return packets[size_t((time - begin) / periodMs % count)];
        };
        const auto keyAtOrBefore = [&](qint64 time) {
            qint64 at = begin + (time - begin) / periodMs * periodMs;
            while (at > begin && !pictureAt(at).key)
                at -= periodMs;
            return at;
        };
        const QList<Log::Coded> coded = log.coded();
        if (seeks.isEmpty() || coded.isEmpty())
            return ::testing::AssertionFailure() << "no picture handed out";
        qsizetype seek = 0; // of the run under way
        for (qsizetype i = 0; i < coded.size(); ++i) {
            const qint64 time = coded[i].time;
            const qint64 previous = i > 0 ? coded[i - 1].time : 0;
            const qsizetype next = i == 0 ? 0 : seek + 1; // the seek that may start a run here
            if (i > 0 && time == previous + periodMs) {
                // The run goes on.
            } else if (next < seeks.size() && time == keyAtOrBefore(seeks[next])) {
                seek = next;
            } else {
                ::testing::AssertionResult failure = ::testing::AssertionFailure();
                failure << "picture " << i << " of " << coded.size() << " (" << time - begin
                        << " ms into the recordings) ";
                if (i > 0)
                    failure << "comes " << time - previous
                            << " ms after the one before, not one recording period (" << periodMs
                            << " ms)";
                if (next < seeks.size())
                    failure << (i > 0 ? ", nor is it " : "is not ") << "the key picture ("
                            << keyAtOrBefore(seeks[next]) - begin << " ms) the seek to "
                            << seeks[next] - begin << " ms starts from";
                return failure;
            }
            if (time < begin || (time - begin) % periodMs != 0
                || coded[i].code != pictureAt(time).data)
                return ::testing::AssertionFailure()
                    << "picture " << i << " of " << coded.size() << " (" << time - begin
                    << " ms into the recordings) is not the recordings' picture of its time";
        }
        if (seek + 1 < seeks.size())
            return ::testing::AssertionFailure()
                << "no picture of the seek to " << seeks[seek + 1] - begin << " ms";
        return ::testing::AssertionSuccess();
    }

    // The player's pacing clock runs `rate` times as fast as the wall clock:
    // normal speed plays `rate` seconds of the recordings a second.
    void fastPlayer(int rate)
    {
        auto *paced = dynamic_cast<QKivArchivePlayer *>(player);
        ASSERT_NE(paced, nullptr);
        paced->setClock(
            [rate] {
                using namespace std::chrono;
                return rate
                    * duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
            },
            rate);
    }

    // The playback connection of stream 0 logs in once the map range is
    // set, its stream wants the tile's camera and has made the seek that
    // follows a login (a later one would start the playback over).
    void waitForPlayback()
    {
        ASSERT_TRUE(kivtest::waitUntil([&] {
            bool ready = false;
            onNetwork([&] {
                QTarnArchive *owner = connection->archive();
                QTarnArchiveStream *s = owner ? owner->playbackConnection(0)->stream() : nullptr;
                ready = s && s->isConnected() && s->channelMask() == 1u && !s->isReseekPending();
            });
            return ready;
        }));
    }

    // The archive browser of player 0, shown; its time map asks for the
    // last day as it is first drawn.
    void openBrowser()
    {
        browser = std::make_unique<QKivArchivePlayerView>(&kiv, QStringLiteral("ArchPlayerView"),
                                                          nullptr, nullptr, QContextData {});
        browser->resize(900, 200);
        browser->show();
        QObject::connect(browser->mapWidget(), &QArchMapFullWidget::showMessage,
                         [this](const QString &text) { statusLines.append(text); });
    }

    QToolButton *button(const char *name) const
    {
        return browser->findChild<QToolButton *>(QLatin1String(name));
    }
    // The Play button shows its lit icon.
    bool playX1Lit()
    {
        return button("playX1Button")->icon().cacheKey()
            == icons.icon(QStringLiteral("play"), IconManagerInterface::On).cacheKey();
    }
    QString statusLine() const { return browser->messageLabel()->text(); }
    // Every text the status line was given, in order.
    QStringList statusLines;

    // Reconnects of the playback connections within a fraction of a second,
    // and a login that gets no answer ends after half a second.
    void quickReconnects()
    {
        onNetwork([&] {
            for (int j = 0; j < QTarnArchive::StreamCount; ++j) {
                connection->archive()->playbackConnection(j)->setReconnectDelay(200);
                connection->archive()->playbackConnection(j)->setLoginTimeout(500);
            }
        });
    }

    // Half an hour before the end of the recording, between two pictures.
    qint64 seekTime() const { return begin + Hours * 3600000 - 1800000 + PeriodMs / 2; }

    // The archive browser playing from seekTime() at normal speed, a second
    // of it shown, with quick reconnects.
    ::testing::AssertionResult playingWithQuickReconnects()
    {
        showArchive();
        quickReconnects();
        openBrowser();
        player->seek(seekTime());
        click(button("playX1Button"));
        if (kivtest::waitUntil([&] { return player->position() >= seekTime() + 1000; }, 20000))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
            << "position " << player->position() << ", state " << player->state();
    }

    // Short answer and probe bounds on the playback connections, scaled with
    // the tests' time.
    void shortBounds(qint64 answerMs, qint64 probeMs)
    {
        const int scale = kivtest::timeScale();
        onNetwork([&] {
            for (int j = 0; j < QTarnArchive::StreamCount; ++j) {
                connection->archive()->playbackConnection(j)->setAnswerTimeout(answerMs * scale);
                connection->archive()->playbackConnection(j)->setProbeTimeout(probeMs * scale);
            }
        });
    }
    // Recordings that end at the present end a stream only once a camera
    // that stopped there can be told from one that slowed: the live edge's
    // quiet time and two frame intervals since the last picture came. The
    // cameras of these tests never slow: a quiet time of QuickQuietMs, and
    // the live edge's clock QuickLiveEdge times as fast; the wait for such
    // an end.
    static constexpr qint64 QuickLiveEdge = 8;
    static constexpr qint64 QuickQuietMs = 3000;
    void quickLiveEdge()
    {
        onNetwork([&] {
            for (int j = 0; j < QTarnArchive::StreamCount; ++j) {
                QTarnArchiveConnection2 *playback = connection->archive()->playbackConnection(j);
                playback->setLiveEdgeDelay(QTarnArchiveConnection2::LiveEdgeDelayMs
                                           / QuickLiveEdge);
                playback->setLiveEdgeQuiet(QuickQuietMs);
            }
        });
    }
    static int quickEndWithinMs(qint64 periodMs)
    {
        return int(30000 + (QuickQuietMs + 2 * periodMs) / QuickLiveEdge);
    }
    // See the held archive side's tests.
    void playThroughAHold(qint64 cameraBegin, int slowHolds);
    // The recorder's clock stands still at stillMs for `still` pictures of a
    // camera (TarnSimArchive::setLoopStandstill).
    qint64 stillMs = 0;
    int still = 1;
    // The frames of stream 0 stopped while the recorder answers: overdue
    // (StallBounds bounds without a new frame), within `ms`.
    bool waitUntilOverdue(int ms = 30000) const
    {
        return kivtest::waitUntil(
            [&] {
                int bounds = 0;
                onNetwork([&] {
                    bounds = connection->archive()->playbackConnection(0)->stream()->stallCount();
                });
                return bounds >= QTarnArchiveConnection2::StallBounds;
            },
            ms);
    }
    bool loggedNoAnswer() const
    {
        return !app->logMessages().filter(QTarnLink::noAnswerText()).isEmpty();
    }
    // Playback started from `from` on playMax or playX1 ends at the last
    // picture `last` on the recorder's word: the log and the position there,
    // "Nothing to play here", no reconnect since `accepted` connections, no
    // "No answer from the recorder".
    void expectEndAtLastPicture(qint64 from, qint64 last, int accepted, int timeoutMs = 30000)
    {
        ASSERT_TRUE(kivtest::waitUntil(
            [&] { return player->state() == ArchivePlayerInterface::EndOfStream; }, timeoutMs))
            << "position " << player->position() - from << " ms on, "
            << player->position() - last << " ms from the end, state " << player->state() << ", "
            << statusLine().toStdString();
        expectEndedAt(last);
        EXPECT_EQ(sim.acceptedCount(), accepted);
        EXPECT_FALSE(loggedNoAnswer());
    }
    // The player has ended: the log and the position end at the last picture
    // `last`, and the status line says "Nothing to play here".
    void expectEndedAt(qint64 last)
    {
        // The last picture reaches the log and the player's position on
        // threads of their own, as the state may change first: waited for,
        // not raced.
        kivtest::waitUntil([&] {
            return !log->times().isEmpty() && log->times().last() == last
                && player->position() == last;
        });
        ASSERT_FALSE(log->times().isEmpty());
        EXPECT_EQ(log->times().last(), last);
        EXPECT_EQ(player->position(), last);
        EXPECT_TRUE(kivtest::waitUntil(
            [&] { return statusLine() == QStringLiteral("Nothing to play here"); }))
            << statusLine().toStdString();
    }

    TarnSim sim;
    TarnSimArchive recordings;
    qint64 begin = 0;
    std::unique_ptr<TarnPluginTestApp> app;
    QIfPtr<IfDeviceInfo> info;
    QTarnConnection *connection = nullptr; // made and deleted on the network thread
    QCoreTaskScheduler2 gui;
    archivetest::FakeIcons icons; // one distinct icon per name and state
    FakeKiv kiv;
    std::unique_ptr<QKivArchive> archive;
    std::unique_ptr<QKivArchivePlayerView> browser;
    ArchivePlayerInterface *player = nullptr;
    QIfPtr<Log> log {new Log};
    // Camera 0's tile: its decoded pictures, checked at the end of each test
    // that watched it (checkTile).
    QIfPtr<kivtest::PictureLog> tile {new kivtest::PictureLog};
    bool checkTile = true;
    // The tile's decoded subscription (the coded one is client 1).
    static constexpr int TileClient = 11;
    bool watched = false;
};

} // namespace programarchivetest

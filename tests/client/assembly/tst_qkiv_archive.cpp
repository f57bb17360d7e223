// The archive browser in the whole client: the recorder plug-in connected to
// the simulated recorder, the main window with its tabs, the archive tiles
// and the player, driven by mouse clicks as a person drives them.

#include "client/archive/qarchmapbarwidget.h"
#include "client/archive/qarchmapfullwidget.h"
#include "client/archive/qkivarchiveplayer.h"
#include "client/archive/qkivarchiveplayerview.h"
#include "client/assembly/qkiv.h"
#include "client/base/archiveinterface.h"
#include "client/base/iconmanagerinterface.h"
#include "client/input/shortcuts/qactionshortcutconfigsubview.h"
#include "client/input/shortcuts/qactionshortcutconfigview.h"
#include "client/views/qmainapplicationwindow.h"
#include "client/views/qmainviewheader.h"
#include "client/views/qmainviewwidget.h"
#include "core/app/qcorepluginmanager.h"
#include "core/app/qcoretimeutils.h"
#include "core/assembly/qapp.h"
#include "core/objects/ifarchive.h"
#include "core/objects/ifmediastream.h"
#include "plugins/tarn/qplugincoredevicetarn.h"
#include "plugins/tarn/tarnprotocol.h"
#include "tools/tarnsim/tarnsimarchive.h"

#include "tests/client/views/mainviewfixture.h"
#include "tests/client/views/xmlcombopick.h"
#include "tests/client/widgettest.h"

#include <QtCore/QDateTime>
#include <QtCore/QPointer>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QTabBar>

#include <atomic>
#include <memory>
#include <ostream>

namespace {

constexpr int ArchiveCameras = 4; // the recorder's layout shows them in a 2x2 grid
constexpr int ArchiveFps = 10;
constexpr int PeriodMs = 1000 / ArchiveFps;
constexpr int ArchiveWidth = 160;
constexpr int ArchiveHeight = 90;
constexpr int ArchiveH264Format = 5;
constexpr int ArchiveWaitMs = 20000;

const QString EndText = QStringLiteral("Nothing to play here");

using widgettest::click;

void click(QWidget *widget)
{
    click(widget, widget->rect().center());
}

class ArchiveBrowserTest : public mainviewtest::MainViewFixture
{
protected:
    void prepareCore(QApp *core) override
    {
        static_cast<QCorePluginManager *>(core->pluginManager())
            ->addPlugin(new QPluginCoreDeviceTarn(QStringLiteral("kiv")));
    }

    void SetUp() override
    {
        MainViewFixture::SetUp();
        cameras.sim.setUser(QStringLiteral("admin"), QStringLiteral("secret"));
        cameras.sim.setRecorderName(QStringLiteral("Simulated recorder"));
        QList<TarnSimArchive::Picture> pictures;
        for (const auto &packet :
             kivtest::encodeTestStream(kivtest::TestCodec::H264, ArchiveWidth, ArchiveHeight, 2 * ArchiveFps, ArchiveFps))
            pictures.append({packet.data, packet.key});
        // Recorded up to the clock's time, which a test may hold.
        recordings.setClock([held = recordedUpTo] {
            const qint64 t = held->load();
            return t > 0 ? t : QDateTime::currentMSecsSinceEpoch();
        });
        begin = recordings.serveRecentLoop(cameras.sim, (1u << ArchiveCameras) - 1, (1u << ArchiveCameras) - 1,
                                           pictures, ArchiveH264Format, ArchiveWidth, ArchiveHeight, PeriodMs, 2);
        recordings.setEndMarker(true);
        if (refuseLogins)
            cameras.sim.setLoginResult(TarnLoginReply::AccessDenied);
        for (int i = 0; i < ArchiveCameras; ++i)
            cameras.sim.setCamera(i, QStringLiteral("Camera %1").arg(i + 1));
        ASSERT_NO_FATAL_FAILURE(cameras.start(ArchiveCameras, ArchiveWidth, ArchiveHeight, ArchiveFps, true));
        ASSERT_EQ(storeRecorderList(QStringLiteral("tarnsim"), cameras.sim.port(),
                                    QStringLiteral("admin"), QStringLiteral("secret")),
                  QSettings::NoError);

        window = new QMainApplicationWindow(kiv(), QStringLiteral("window.n0"));
        window->resize(1280, 800);
        window->show();
        ASSERT_TRUE(kivtest::waitUntil([&] { return window->isVisible(); }));
        ASSERT_TRUE(
            kiv()->connection()->connect(QStringLiteral("tarnsim"), QStringLiteral("Simulator")));
        frame = window->mainView();
        ASSERT_NE(frame, nullptr);
        frame->setHeaderDocked(true);
        ASSERT_TRUE(frame->tabIds().contains(QStringLiteral("ArchView")));
        ASSERT_TRUE(frame->tabIds().contains(QStringLiteral("LiveView")));
        player = kiv()->archive() ? kiv()->archive()->player(0) : nullptr;
        ASSERT_NE(player, nullptr);
        stream = m_core->archive()->reader(0)->secondStream();

        ASSERT_NO_FATAL_FAILURE(openTab(QStringLiteral("ArchView")));
        browser = frame->tabView(QStringLiteral("ArchView"))->findChild<QKivArchivePlayerView *>();
        ASSERT_NE(browser, nullptr);
        auto *map = browser->findChild<QArchMapFullWidget *>();
        ASSERT_NE(map, nullptr);
        bars = map->barWidget();
        bars->setAnimationDuration(0);
        QObject::connect(map, &QArchMapFullWidget::showMessage,
                         [this](const QString &text) { messages.append(text); });
        if (refuseLogins) {
            // The recorder has answered a login, refusing it.
            ASSERT_TRUE(kivtest::waitUntil([&] { return !cameras.sim.frames(3).isEmpty(); }, ArchiveWaitMs));
            ASSERT_TRUE(kivtest::waitUntil([&] { return browser->hasSettled(); }, ArchiveWaitMs));
            return;
        }
        // The recorded range is known and the tiles' cameras are sought.
        ASSERT_TRUE(
            kivtest::waitUntil([&] { return player->minTime() < player->maxTime(); }, ArchiveWaitMs))
            << "no recorded range";
        ASSERT_TRUE(kivtest::waitUntil([&] { return bars->showsCamera(); }, ArchiveWaitMs))
            << "no camera on screen";
    }

    void TearDown() override
    {
        cameras.live.stop();
        if (window)
            window->hide();
        delete window.data();
        if (kiv())
            kiv()->connection()->disconnect();
        cameras.stop();
        MainViewFixture::TearDown();
    }

    // A click on the tab of the main view `id`.
    void openTab(const QString &id)
    {
        QTabBar *tabs = frame->header()->tabBar();
        const int index = int(frame->tabIds().indexOf(id));
        ASSERT_GE(index, 0);
        click(tabs, tabs->tabRect(index).center());
        ASSERT_EQ(frame->currentTab(), index) << qPrintable(id);
        ASSERT_TRUE(kivtest::waitUntil([&] {
            QWidget *view = frame->tabView(id);
            return view && view->isVisible();
        }));
    }

    QAbstractButton *button(const char *name) const
    {
        return browser->findChild<QAbstractButton *>(QLatin1String(name));
    }
    QString statusLine() const { return browser->messageLabel()->text(); }

    // A click on the time map where it shows `time`, below the bars.
    void clickTime(qint64 time)
    {
        ASSERT_TRUE(kivtest::waitUntil([&] { return bars->shownEnd() > bars->shownBegin(); }));
        const QPoint at(bars->xOfTime(time), bars->height() - 2);
        ASSERT_TRUE(bars->rect().contains(at)) << at.x() << ", " << at.y();
        click(bars, at);
    }

    // The archive's tiles have let their cameras go: the streams have nothing
    // to show, and the player has heard of it.
    bool camerasLetGo() const
    {
        return stream->nextFrameTime() == IfMediaStream::NotAvailable && !player->isSyncing();
    }

    // Half an hour before the end of the recording.
    qint64 middle() const { return begin + 2 * 3600000LL - 1800000; }

    TarnSimArchive recordings; // outlives the simulator
    mainviewtest::SimulatedCameras cameras;
    std::shared_ptr<std::atomic<qint64>> recordedUpTo = std::make_shared<std::atomic<qint64>>(0);
    qint64 begin = 0;
    bool refuseLogins = false; // the recorder refuses every login
    QPointer<QMainApplicationWindow> window;
    QMainViewWidget *frame = nullptr;
    QKivArchivePlayerView *browser = nullptr;
    QArchMapBarWidget *bars = nullptr;
    ArchivePlayerInterface *player = nullptr;
    IfMediaStream *stream = nullptr;
    QStringList messages;
};

struct LeaveCase
{
    const char *name;
    const char *other; // the tab opened meanwhile
    bool stopFirst;
};

void PrintTo(const LeaveCase &c, std::ostream *os)
{
    *os << c.name;
}

class ArchiveBrowserLeaveTest : public ArchiveBrowserTest,
                                public ::testing::WithParamInterface<LeaveCase>
{ };

// Playing in the archive browser, a person opens another main tab and comes
// back: playback goes on from where it was (the browser's tiles let their
// cameras go meanwhile, which is not the end of the recordings); stopped, it
// stays stopped at its position. The status line never says that there is
// nothing to play.
TEST_P(ArchiveBrowserLeaveTest, PlaybackIsAsItWasWhenThePersonComesBack)
{
    const LeaveCase &c = GetParam();
    ASSERT_NO_FATAL_FAILURE(clickTime(middle()));
    ASSERT_TRUE(kivtest::waitUntil([&] { return stream->nextFrameTime() > 0; }, ArchiveWaitMs));
    const qint64 sought = player->position();
    click(button("playX1Button"));
    ASSERT_TRUE(kivtest::waitUntil([&] { return player->position() >= sought + 2000; }, ArchiveWaitMs))
        << "position " << player->position() - sought << ", state " << player->state();
    if (c.stopFirst) {
        click(button("stopButton"));
        ASSERT_EQ(player->state(), ArchivePlayerInterface::Stopped);
    }
    const qint64 left = player->position();
    const int state = player->state();

    ASSERT_NO_FATAL_FAILURE(openTab(QString::fromLatin1(c.other)));
    ASSERT_TRUE(kivtest::waitUntil([&] { return camerasLetGo(); }, ArchiveWaitMs))
        << "next frame " << stream->nextFrameTime();
    messages.clear();
    ASSERT_NO_FATAL_FAILURE(openTab(QStringLiteral("ArchView")));

    if (c.stopFirst) {
        // The tiles show the picture at the position again.
        ASSERT_TRUE(kivtest::waitUntil([&] { return stream->nextFrameTime() > 0; }, ArchiveWaitMs));
        EXPECT_EQ(player->state(), ArchivePlayerInterface::Stopped);
        EXPECT_GE(player->position(), left);
        EXPECT_LE(player->position(), left + PeriodMs); // the seek shows up to the next picture
    } else {
        EXPECT_TRUE(kivtest::waitUntil([&] { return player->position() >= left + 2000; }, ArchiveWaitMs))
            << "position " << player->position() - left << ", state " << player->state() << ", "
            << statusLine().toStdString();
        EXPECT_EQ(player->state(), state);
    }
    EXPECT_TRUE(kivtest::waitUntil([&] {
        return statusLine() == QCoreTimeUtils::timeText(player->position());
    })) << statusLine().toStdString();
    EXPECT_FALSE(messages.contains(EndText)) << messages.join(QStringLiteral(", ")).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Tabs, ArchiveBrowserLeaveTest,
    ::testing::Values(LeaveCase {"PlayingToLiveView", "LiveView", false},
                      LeaveCase {"PlayingToConfiguration", "ConfigView", false},
                      LeaveCase {"StoppedToLiveView", "LiveView", true}),
    [](const ::testing::TestParamInfo<LeaveCase> &info) { return std::string(info.param.name); });

// Played to the end of the recordings, the status line says so; a click on
// the time map then shows the new position there at once, and the player
// stands stopped at it.
TEST_F(ArchiveBrowserTest, ASeekAfterTheEndShowsTheNewPosition)
{
    recordedUpTo->store(QDateTime::currentMSecsSinceEpoch());
    const qint64 last = *recordedUpTo - (*recordedUpTo - begin) % PeriodMs;
    player->seek(last - 1000);
    click(button("playMaxButton"));
    ASSERT_TRUE(kivtest::waitUntil(
        [&] { return player->state() == ArchivePlayerInterface::EndOfStream; }, ArchiveWaitMs))
        << "position " << player->position() - last << ", state " << player->state();
    ASSERT_TRUE(kivtest::waitUntil([&] { return statusLine() == EndText; }))
        << statusLine().toStdString();

    // What the status line shows from the seek on (a click on a camera's bar
    // picks the camera first, still at the end).
    auto *playerObject = qobject_cast<QKivArchivePlayer *>(kiv()->archive()->playerObject(0));
    ASSERT_NE(playerObject, nullptr);
    QObject::connect(playerObject, &QKivArchivePlayer::seeking, window.data(),
                     [this] { messages.clear(); });
    ASSERT_NO_FATAL_FAILURE(clickTime(middle()));
    const qint64 sought = player->position();
    EXPECT_LT(sought, last - 600000);
    EXPECT_EQ(player->state(), ArchivePlayerInterface::Stopped);
    // The notices the seek handed to the window: the position, never the end.
    ASSERT_TRUE(kivtest::waitUntil([&] { return !messages.isEmpty(); }));
    EXPECT_TRUE(kivtest::waitUntil([&] {
        return statusLine() == QCoreTimeUtils::timeText(player->position());
    })) << statusLine().toStdString();
    EXPECT_LE(player->position(), sought + PeriodMs); // the picture there shown
    EXPECT_FALSE(messages.contains(EndText)) << messages.join(QStringLiteral(", ")).toStdString();

    // Play goes on from there.
    click(button("playX1Button"));
    EXPECT_TRUE(kivtest::waitUntil([&] { return player->position() >= sought + 1000; }, ArchiveWaitMs))
        << "position " << player->position() - sought << ", state " << player->state();
}

// At the fastest speed playback empties what the recorder has sent many
// times a second and waits a moment for more: the status line shows the
// position that the pictures reach all the same, never "Waiting for data
// ...", also after a seek made while playing at that speed.
TEST_F(ArchiveBrowserTest, TheStatusLineShowsThePositionAtTheFastestSpeed)
{
    // Longer than any pause between two pictures on a busy machine: the text
    // says "Waiting for data ..." only when no picture came for that long.
    bars->setWaitingTextDelay(5000 * kivtest::timeScale());
    const QString waiting = QStringLiteral("Waiting for data ...");
    ASSERT_NO_FATAL_FAILURE(clickTime(middle() - 600000));
    ASSERT_TRUE(kivtest::waitUntil([&] { return stream->nextFrameTime() > 0; }, ArchiveWaitMs));
    click(button("playMaxButton"));
    for (const qint64 seekTo : {middle(), qint64(0)}) {
        // A reading whenever the position has moved on by a second.
        QStringList readings;
        qint64 last = player->position();
        for (int i = 0; i < 10; ++i) {
            ASSERT_TRUE(kivtest::waitUntil([&] { return player->position() >= last + 1000; }, ArchiveWaitMs))
                << "position " << player->position() - last << ", state " << player->state();
            last = player->position();
            readings << statusLine();
        }
        EXPECT_EQ(player->state(), ArchivePlayerInterface::PlayMax);
        EXPECT_FALSE(readings.contains(waiting)) << readings.join(QStringLiteral(", ")).toStdString();
        EXPECT_FALSE(readings.contains(QString())) << readings.join(QStringLiteral(", ")).toStdString();
        if (seekTo > 0) {
            ASSERT_NO_FATAL_FAILURE(clickTime(seekTo));
        }
    }
    EXPECT_FALSE(messages.contains(waiting)) << messages.join(QStringLiteral(", ")).toStdString();
}

// Keys assigned to the archive actions on the shortcut page, pressed in the
// archive browser, drive the player it shows: the window's context names no
// player, and the browser shows player 0.
TEST_F(ArchiveBrowserTest, KeysAssignedToTheArchiveActionsDriveThePlayerTheBrowserShows)
{
    ASSERT_EQ(browser->playerNumber(), 0);
    ASSERT_EQ(window->context().archNumber(), -1);
    struct Row
    {
        const char *action;
        Qt::Key key;
        // What the press did: the player's state, the direction it plays in
        // (the recorder plays only forward: backward ends at once) and
        // whether the position moved on.
        QList<int> states;
        int direction;
        bool movesOn;
    };
    using P = ArchivePlayerInterface;
    const Row rows[] = {
        {"play", Qt::Key_3, {P::PlayX1}, IfMediaStream::Forward, false},
        {"play_x2", Qt::Key_4, {P::PlayX2}, IfMediaStream::Forward, false},
        {"play_max", Qt::Key_5, {P::PlayMax}, IfMediaStream::Forward, false},
        {"play_back", Qt::Key_6, {P::PlayBack, P::EndOfStream}, IfMediaStream::Backward, false},
        {"stop", Qt::Key_7, {P::Stopped}, IfMediaStream::Backward, false},
        {"step_forward", Qt::Key_1, {P::StepForward, P::Stopped}, IfMediaStream::Forward, true},
        {"step_back", Qt::Key_2, {P::StepBack, P::EndOfStream}, IfMediaStream::Backward, false},
    };

    // The shortcut page, the global table: each action gets its key by a
    // double click in its "Shortcut" column.
    std::unique_ptr<QViewWidget> page(kiv()->views()->createView(
        nullptr, QStringLiteral("ShortcutConfigView"), nullptr, nullptr, QContextData()));
    auto *config = qobject_cast<QActionShortcutConfigView *>(page.get());
    ASSERT_NE(config, nullptr);
    config->resize(700, 500);
    config->show();
    QActionShortcutConfigSubView *tab = config->globalTab();
    ASSERT_TRUE(kivtest::waitUntil([&] { return tab->categoryComboBox()->isVisible(); }));
    ASSERT_NO_FATAL_FAILURE(viewstest::pickInPopup(tab->categoryComboBox(), QStringLiteral("Archive"),
                                                   viewstest::PickBy::Mouse));
    for (const Row &row : rows) {
        const QString object = QStringLiteral("ArchiveAction.") + QLatin1String(row.action);
        QXmlTreeWidget *tree = tab->actionTreeWidget();
        QXmlTreeWidgetItem *item = tree->findItem(object);
        ASSERT_NE(item, nullptr) << row.action;
        tree->scrollToItem(item);
        tab->setKeyCapture([key = row.key](const QIcon &, const QString &) { return int(key); });
        const QPoint at = tree->visualItemRect(item).topLeft()
            + QPoint(tree->columnViewportPosition(1) + 5, tree->visualItemRect(item).height() / 2);
        QWidget *viewport = tree->viewport();
        widgettest::sendMouse(viewport, QEvent::MouseButtonPress, at);
        widgettest::sendMouse(viewport, QEvent::MouseButtonRelease, at);
        widgettest::sendMouse(viewport, QEvent::MouseButtonDblClick, at);
        widgettest::sendMouse(viewport, QEvent::MouseButtonRelease, at);
        ASSERT_EQ(tree->findItem(object)->text(1),
                  QKeySequence(row.key).toString(QKeySequence::PortableText))
            << row.action;
    }
    page.reset();

    ASSERT_NO_FATAL_FAILURE(clickTime(middle()));
    ASSERT_TRUE(kivtest::waitUntil([&] { return stream->nextFrameTime() > 0; }, ArchiveWaitMs));
    ASSERT_EQ(player->state(), ArchivePlayerInterface::Stopped);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.action);
        const qint64 before = player->position();
        const auto press = [&] {
            widgettest::pressKey(browser->window(), row.key);
            kiv()->endHeldKeyReleaseGrace(); // the key is up: a press after it is a new one
        };
        press();
        // Each command has run on the archive thread when the press returns.
        EXPECT_TRUE(row.states.contains(player->state())) << "state " << player->state();
        EXPECT_EQ(stream->direction(), row.direction);
        if (row.movesOn) {
            // A step plays one frame, one camera's picture: where playback
            // stopped between the cameras' pictures of one time, the steps
            // show the other cameras' pictures of that time first. A step
            // from where backward playback ended seeks there and may show
            // the picture at the position. Either way the position moves on
            // within one step per camera and one more. A step has played its
            // picture once the player stands again.
            bool moved = false;
            for (int presses = 1; !moved && presses <= ArchiveCameras + 1; ++presses) {
                if (presses > 1)
                    press();
                ASSERT_TRUE(kivtest::waitUntil(
                    [&] { return player->state() == ArchivePlayerInterface::Stopped; }, ArchiveWaitMs))
                    << "state " << player->state();
                moved = player->position() > before;
            }
            EXPECT_TRUE(moved) << "position " << player->position() - before;
        }
    }
}

class ArchiveBrowserPlayBackTest : public ArchiveBrowserTest
{
protected:
    void SetUp() override
    {
        m_kivArguments = {QStringLiteral("-kiv.playBack"), QStringLiteral("1")};
        ArchiveBrowserTest::SetUp();
    }

    // The button shows its "on" picture.
    bool lit(const char *name, const char *icon) const
    {
        const QIcon on = kiv()->icons()->icon(QLatin1String(icon), IconManagerInterface::On);
        return button(name)->icon().pixmap(32).toImage() == on.pixmap(32).toImage();
    }
};

// The recorder plays only forward: Play Back and Step Back say that there is
// nothing to play each time they are pressed, also again after Stop, and
// leave no button lit over a standing position.
TEST_F(ArchiveBrowserPlayBackTest, BackwardButtonsSayThereIsNothingToPlayEveryTime)
{
    ASSERT_NO_FATAL_FAILURE(clickTime(middle()));
    ASSERT_TRUE(kivtest::waitUntil([&] { return stream->nextFrameTime() > 0; }, ArchiveWaitMs));
    const std::pair<const char *, const char *> buttons[]
        = {{"playBackButton", "play_back"}, {"stepBackButton", "step_back"}};
    for (const auto &[name, icon] : buttons) {
        for (int press = 1; press <= 2; ++press) {
            SCOPED_TRACE(testing::Message() << name << ", press " << press);
            // The player takes its stream's position on its own thread, a
            // moment after the stream has it (the seek's first frame ready):
            // the press is checked from where the player stands, not from a
            // position that is still to catch up.
            ASSERT_TRUE(
                kivtest::waitUntil([&] { return player->position() == stream->position(); }))
                << player->position() - stream->position() << " ms from the stream's position";
            const qint64 position = player->position();
            click(button(name));
            EXPECT_EQ(player->state(), ArchivePlayerInterface::EndOfStream);
            EXPECT_TRUE(kivtest::waitUntil([&] { return statusLine() == EndText; }))
                << statusLine().toStdString();
            EXPECT_FALSE(lit(name, icon));
            EXPECT_EQ(player->position(), position);

            click(button("stopButton"));
            ASSERT_EQ(player->state(), ArchivePlayerInterface::Stopped);
            EXPECT_TRUE(kivtest::waitUntil([&] { return lit("stopButton", "stop"); }));
            EXPECT_NE(statusLine(), EndText);
        }
    }
}

class ArchiveBrowserRefusedTest : public ArchiveBrowserTest
{
protected:
    void SetUp() override
    {
        refuseLogins = true;
        ArchiveBrowserTest::SetUp();
    }
};

// Play with nothing to play (the recorder refused the login, so no camera is
// on screen): the status line says so, and the player stands still rather
// than light Play over a frozen time.
TEST_F(ArchiveBrowserRefusedTest, PlayWithNoCameraOnScreenSaysThereIsNothingToPlay)
{
    for (const char *name : {"playX1Button", "playMaxButton"}) {
        SCOPED_TRACE(name);
        click(button(name));
        EXPECT_EQ(player->state(), ArchivePlayerInterface::Stopped);
        EXPECT_TRUE(kivtest::waitUntil([&] { return statusLine() == EndText; }))
            << statusLine().toStdString();
        // The player's notices and the position poll leave it so.
        kivtest::pumpFor(3 * QArchMapBarWidget::PositionPollMs);
        EXPECT_EQ(statusLine().toStdString(), EndText.toStdString());
        EXPECT_EQ(player->state(), ArchivePlayerInterface::Stopped);
    }
}

} // namespace

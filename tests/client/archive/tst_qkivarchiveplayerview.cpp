/*
 * Tests the archive player's view from the outside: a test builds a view on the shared ArchiveUi
 * fixture, clicks a button found by its object name or calls a slot, then reads the player, the
 * map widget, the icons or the message label. The player is the state both sides share: buttons
 * change its state and map range, and the highlighted icon follows from that state. Fake streams
 * decide whether a frame is ready, so they must be set before the click that is to use them.
 * Options and the context are given before a view is made. Modal dialogs are answered by a timer
 * or a ModalCloser set up beforehand.
 */
#include "client/archive/qkivarchiveplayerview.h"

#include "client/app/qicontheme.h"
#include "client/archive/qarchivecalendardialog.h"
#include "client/archive/qarchmapbarwidget.h"
#include "client/archive/qarchmapfullwidget.h"
#include "client/archive/qkivcalendarwidget.h"
#include "client/base/qviewfactory.h"
#include "core/app/qcoretimeutils.h"
#include "tests/client/archive/archiveuifixture.h"
#include "tests/support/kivtest.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTimeZone>
#include <QtGui/QResizeEvent>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>

using archivetest::ArchiveUi;
using archivetest::ModalCloser;
using archivetest::ScopedZone;

namespace {

constexpr qint64 PlayerViewHourMs = 3600000;
constexpr qint64 PlayerViewDayMs = 24 * PlayerViewHourMs;
// A fixed start for map ranges and frame times, in milliseconds since the epoch like the values
// the player returns, so results do not depend on when the test runs.
constexpr qint64 PlayerViewT = 1700000000000LL;

// Holds the fixture and small helpers. Views are local to each test, so they are destroyed before
// the fixture they point into.
class ArchivePlayerViewTest : public ::testing::Test
{
protected:
    // The context defaults to empty, which leads to player 0. Options set after this call are not
    // what the tests here look at, so call setOptions first.
    std::unique_ptr<QKivArchivePlayerView> make(const QContextData &context = {})
    {
        return std::make_unique<QKivArchivePlayerView>(&ui.kiv, QStringLiteral("ArchPlayerView"),
                                                       nullptr, nullptr, context);
    }

    // Finds a button anywhere below the view. A misspelt or renamed object name gives null, which
    // the callers dereference without a check.
    static QToolButton *button(QWidget *view, const char *name)
    {
        return view->findChild<QToolButton *>(QLatin1String(name));
    }

    // Qt holds back the resize event of a widget that is not shown, so the event is sent by hand
    // and the view reacts before this returns. The old size has to be read before the resize, or
    // the event would carry the new size twice.
    static void resize(QWidget *view, int width, int height)
    {
        const QSize old = view->size();
        view->resize(width, height);
        QResizeEvent event(QSize(width, height), old);
        QApplication::sendEvent(view, &event);
    }

    ArchiveUi ui {2};
};

TEST_F(ArchivePlayerViewTest, TheOptionKivPlayBackShowsTheBackwardAndStepButtons)
{
    const char *optional[] = {"playBackButton", "stepBackButton", "stepForwButton"};
    const char *always[] = {"stopButton", "playX1Button", "playX2Button", "playMaxButton"};
    {
        // This view lives in its own block, so it is gone before the option changes and the second
        // view starts from the new value.
        const auto view = make();
        for (const char *name : optional)
            EXPECT_TRUE(button(view.get(), name)->isHidden()) << name;
        for (const char *name : always)
            EXPECT_FALSE(button(view.get(), name)->isHidden()) << name;
    }
    ui.setOptions({{"kiv.playBack", true}});
    const auto view = make();
    for (const char *name : optional)
        EXPECT_FALSE(button(view.get(), name)->isHidden()) << name;
}

TEST_F(ArchivePlayerViewTest, TheContextsArchiveNumberPicksThePlayerOrFallsBackToTheFirst)
{
    // No number gives 0 and 1 gives 1; 3 and -2 name no player of this fixture and fall back to 0.
    const std::pair<QContextData, int> cases[]
        = {{{}, 0}, {{{"archnum", 1}}, 1}, {{{"archnum", 3}}, 0}, {{{"archnum", -2}}, 0}};
    for (const auto &[context, number] : cases) {
        const auto view = make(context);
        EXPECT_EQ(view->playerNumber(), number);
        EXPECT_EQ(view->player(), ui.archive.playerObject(number));
        // The map's bars must stand on the same player as the buttons, or the view would show one
        // archive and drive another.
        EXPECT_EQ(view->mapWidget()->barWidget()->playerNumber(), number);
    }
    // Number 1 is used because 0 is also the fallback: only a factory that hands the context on to
    // the view can give 1.
    QViewFactory<QKivArchivePlayerView> factory(&ui.kiv, 0);
    std::unique_ptr<QViewWidget> made(factory.createView(nullptr, QStringLiteral("ArchPlayerView"),
                                                         nullptr, nullptr, {{"archnum", 1}}));
    ASSERT_NE(qobject_cast<QKivArchivePlayerView *>(made.get()), nullptr);
    EXPECT_EQ(qobject_cast<QKivArchivePlayerView *>(made.get())->playerNumber(), 1);
}

TEST_F(ArchivePlayerViewTest, ButtonsDriveThePlayerAndTheStateHighlightsOneButton)
{
    ui.setOptions({{"kiv.playBack", true}});
    const auto view = make();
    const QStringList ids = ui.addRecorder(QStringLiteral("tarn.001"), QStringLiteral("Rec A"), 1);
    // Without a camera on screen the view refuses to play, so this has to come before the first
    // click.
    ui.setOnScreen(ids[0], true);
    // The stream stands at a position with its next frame 40 ms on, so play starts from there
    // without a seek, and the two scripted frames keep it in PlayX2 while the icons are compared.
    ui.streams[0]->set(PlayerViewT + 40, PlayerViewT);
    ui.streams[0]->script = {PlayerViewT + 80, PlayerViewT + 120};
    button(view.get(), "playX2Button")->click();
    EXPECT_EQ(ui.player(0)->state(), ArchivePlayerInterface::PlayX2);
    // Copies of one QIcon share a cache key, so equal keys mean the very icon the fixture handed
    // out for that name. The second argument is 1 for the highlighted look and 0 for the plain
    // one.
    EXPECT_EQ(button(view.get(), "playX2Button")->icon().cacheKey(), ui.icons.key("play_x2", 1));
    EXPECT_EQ(button(view.get(), "playX1Button")->icon().cacheKey(), ui.icons.key("play", 0));

    ui.streams[0]->set(0); // no frame: the step stays under way
    button(view.get(), "stepForwButton")->click();
    // With a frame ready the step would finish at once and the player would be stopped again,
    // leaving no highlighted step button to look at. The loop below depends on this state, hence
    // the assertion.
    ASSERT_EQ(ui.player(0)->state(), ArchivePlayerInterface::StepForward);
    const std::pair<const char *, const char *> buttons[] = {{"playX1Button", "play"},
                                                             {"playX2Button", "play_x2"},
                                                             {"playMaxButton", "play_max"},
                                                             {"playBackButton", "play_back"},
                                                             {"stepForwButton", "step_forward"},
                                                             {"stepBackButton", "step_back"},
                                                             {"stopButton", "stop"}};
    for (const auto &[name, icon] : buttons) {
        const int state = QLatin1String(name) == QLatin1String("stepForwButton") ? 1 : 0;
        EXPECT_EQ(button(view.get(), name)->icon().cacheKey(), ui.icons.key(icon, state)) << name;
    }

    ui.streams[0]->set(-1);
    ui.streams[0]->report(); // the end of the stream highlights nothing
    ASSERT_EQ(ui.player(0)->state(), ArchivePlayerInterface::EndOfStream);
    for (const auto &[name, icon] : buttons)
        EXPECT_EQ(button(view.get(), name)->icon().cacheKey(), ui.icons.key(icon, 0)) << name;

    button(view.get(), "stopButton")->click();
    EXPECT_EQ(ui.player(0)->state(), ArchivePlayerInterface::Stopped);
    ui.setOnScreen(ids[0], false);
}

// Every play and step button with no camera of the player's on screen (none
// connected, or none on a tile): the status line says that there is nothing
// to play, and the player stands still, also when it was playing; Play
// plays once a camera is on screen. Right after the view is shown its tiles
// may not have their cameras yet: Play plays, and stops once they have had
// their time, saying why, when none came.
TEST_F(ArchivePlayerViewTest, PlayWithNoCameraOnScreenSaysThereIsNothingToPlay)
{
    ui.setOptions({{"kiv.playBack", true}});
    const auto view = make();
    // Frames are ready throughout, so when the player stops it is for want of a camera on screen
    // and not for want of data.
    ui.streams[0]->set(PlayerViewT + 40, PlayerViewT);
    ui.streams[0]->script = {PlayerViewT + 80, PlayerViewT + 120};
    // The recorder is connected, but its camera is on no tile until setOnScreen is called further
    // down.
    const QStringList ids = ui.addRecorder(QStringLiteral("tarn.001"), QStringLiteral("Rec A"), 1);
    view->show();
    button(view.get(), "playX1Button")->click();
    EXPECT_EQ(ui.player(0)->state(), ArchivePlayerInterface::PlayX1);
    // Up to here the click has been accepted, since tiles may still get their cameras. Once the
    // view has settled with none, the same playback is stopped; from then on a click is answered
    // at once.
    ASSERT_TRUE(kivtest::waitUntil([&] { return view->hasSettled(); }));
    EXPECT_EQ(ui.player(0)->state(), ArchivePlayerInterface::Stopped);
    EXPECT_EQ(view->messageLabel()->text(), "Nothing to play here");

    for (const char *name :
         {"playX1Button", "playX2Button", "playMaxButton", "playBackButton", "stepForwButton",
          "stepBackButton"}) {
        SCOPED_TRACE(name);
        // Emptied before each click, so the text found afterwards was written by this click and
        // not left by the one before.
        view->messageLabel()->clear();
        button(view.get(), name)->click();
        EXPECT_EQ(ui.player(0)->state(), ArchivePlayerInterface::Stopped);
        EXPECT_EQ(view->messageLabel()->text(), "Nothing to play here");
        // A refused Play must not leave its button highlighted.
        EXPECT_EQ(button(view.get(), "playX1Button")->icon().cacheKey(), ui.icons.key("play", 0));
    }

    ui.setOnScreen(ids[0], true);
    button(view.get(), "playX1Button")->click();
    EXPECT_EQ(ui.player(0)->state(), ArchivePlayerInterface::PlayX1);
    EXPECT_NE(view->messageLabel()->text(), "Nothing to play here");
    // Playing, the camera leaves the screen: Play stops the player.
    ui.setOnScreen(ids[0], false);
    button(view.get(), "playX1Button")->click();
    EXPECT_EQ(ui.player(0)->state(), ArchivePlayerInterface::Stopped);
    QCoreApplication::processEvents(); // the stop's notices keep the text
    EXPECT_EQ(view->messageLabel()->text(), "Nothing to play here");
    EXPECT_EQ(button(view.get(), "playX1Button")->icon().cacheKey(), ui.icons.key("play", 0));
}

// The range is 10 hours wide, so a fifth is 2 hours: it grows from 10..20 hours after the base
// time to 8..22.
TEST_F(ArchivePlayerViewTest, ExtendGrowsTheRangeByAFifthOnEachSide)
{
    const auto view = make();
    const qint64 ten = PlayerViewT + 10 * PlayerViewHourMs;
    ui.player(0)->setMapRange(ten, ten + 10 * PlayerViewHourMs);
    button(view.get(), "extendMapRangeButton")->click();
    EXPECT_EQ(ui.player(0)->mapBegin(), ten - 2 * PlayerViewHourMs);
    EXPECT_EQ(ui.player(0)->mapEnd(), ten + 12 * PlayerViewHourMs);

    ui.player(0)->setMapRange(PlayerViewT, PlayerViewT + 4); // a fifth of 4 ms is nothing
    view->extendMapRangeButton();
    EXPECT_EQ(ui.player(0)->mapBegin(), PlayerViewT);
    EXPECT_EQ(ui.player(0)->mapEnd(), PlayerViewT + 4);
}

// The drawings a client icon name is shown from in one look: the theme's
// file and its drawings for 16 and 22 px, read through any links, or the
// client's own drawing.
static QList<QPair<QString, QByteArray>> drawingsOf(const QString &name, bool dark)
{
    QStringList files;
    // An empty name means the theme has no file for this icon, and the client's own resource is
    // read instead.
    const QString themed = QIconTheme::fileName(QIconTheme::themeName(name), dark);
    if (themed.isEmpty()) {
        files << QStringLiteral(":/icons/src/svg/%1.svg").arg(name);
    } else {
        files << themed;
        const QStringList parts = themed.split(QLatin1Char('/'));
        for (const char *size : {"16", "22"}) {
            QStringList sized = parts;
            // The size is the folder just above the file, the last but one part of the path.
            // Replacing it names the same icon drawn for 16 or 22 px.
            sized[sized.size() - 2] = QLatin1String(size);
            files << sized.join(QLatin1Char('/'));
        }
    }
    QList<QPair<QString, QByteArray>> drawings;
    for (const QString &file : std::as_const(files)) {
        QFile drawing(file);
        // A size the theme does not have fails to open and is left out. Opening follows links, so
        // the content is that of the target, and the canonical path names the real file in a
        // failure message.
        if (drawing.open(QIODevice::ReadOnly))
            drawings.append({QFileInfo(file).canonicalFilePath(), drawing.readAll()});
    }
    return drawings;
}

// No two buttons of the map show the same picture, in either look: their
// names lead to different drawings once the theme's links are followed (the
// theme links some names to the file of another).
TEST_F(ArchivePlayerViewTest, EachButtonOfTheMapHasAPictureOfItsOwn)
{
    if (!QIconTheme::setFolder(QIconTheme::defaultFolder()))
        GTEST_SKIP() << "the icon theme is not installed";
    const auto view = make();
    QStringList names;
    for (QToolButton *each : view->findChildren<QToolButton *>()) {
        // Goes back from the icon on the button to the name it was asked for by; an icon that did
        // not come from the fixture's set has no name and fails here.
        const QString name = ui.icons.nameOf(each->icon().cacheKey());
        ASSERT_FALSE(name.isEmpty()) << qPrintable(each->objectName());
        names << name;
    }
    // Keeps the comparison below from passing merely because few or no buttons were found.
    ASSERT_GE(names.size(), 11);
    for (const bool dark : {false, true}) {
        // Started afresh for each look, because only pictures seen side by side in the same look
        // can be confused. The key is the content and not the path, so two separate files with
        // equal drawings count as the same picture.
        QHash<QByteArray, QString> shownBy;
        for (const QString &name : std::as_const(names)) {
            const auto drawings = drawingsOf(name, dark);
            ASSERT_FALSE(drawings.isEmpty()) << qPrintable(name);
            for (const auto &[file, content] : drawings) {
                const QString other = shownBy.value(content);
                // A name may meet its own drawing again, for instance when the theme's file is
                // already the one for 16 or 22 px.
                EXPECT_TRUE(other.isEmpty() || other == name)
                    << qPrintable(name) << " and " << qPrintable(other) << " both show "
                    << qPrintable(file) << (dark ? " (dark)" : " (light)");
                shownBy.insert(content, name);
            }
        }
    }
}

TEST_F(ArchivePlayerViewTest, ShowAllDayAsksForTodayFromLocalMidnightToMidnight)
{
    // The zone is away from UTC on purpose: a range cut at UTC midnight would begin at 19:00 or
    // 20:00 local time and fail the checks for 0:00.
    ScopedZone zone("America/New_York");
    const auto view = make();
    button(view.get(), "showAllDayButton")->click();
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const QDateTime begin = QDateTime::fromMSecsSinceEpoch(ui.player(0)->mapBegin());
    const QDateTime end = QDateTime::fromMSecsSinceEpoch(ui.player(0)->mapEnd());
    EXPECT_LE(begin.toMSecsSinceEpoch(), now);
    // The clock is read after the click, so the day may have ended in between; one second of slack
    // covers that.
    EXPECT_GT(end.toMSecsSinceEpoch(), now - 1000);
    EXPECT_EQ(begin.time(), QTime(0, 0));
    EXPECT_EQ(end.time(), QTime(0, 0));
    // Compared by date and not as 24 hours, since a day on which the clocks change has 23 or 25.
    EXPECT_EQ(end.date(), begin.date().addDays(1));
}

TEST_F(ArchivePlayerViewTest, TheCalendarSetsTheChosenDaysAfterOk)
{
    ScopedZone zone("Europe/Warsaw");
    const qint64 first = QDateTime(QDate(2023, 5, 2), QTime(10, 0)).toMSecsSinceEpoch();
    const qint64 last = QDateTime(QDate(2023, 5, 20), QTime(10, 0)).toMSecsSinceEpoch();
    ui.streams[0]->setRange(first, last);
    const auto view = make();

    // Ok without a selection changes nothing.
    bool limited = false;
    // showCalendar returns only when its dialog closes, so the answer is scheduled first and runs
    // inside the dialog's own event loop.
    QTimer::singleShot(50, [&] {
        auto *dialog = qobject_cast<QArchiveCalendarDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        // The calendar opens on the recorded days and one more: recordings from 2 to 20 May allow
        // 2 to 21 May.
        limited = dialog->calendar()->minimumDate() == QDate(2023, 5, 2)
            && dialog->calendar()->maximumDate() == QDate(2023, 5, 21);
        dialog->accept();
    });
    view->showCalendar();
    EXPECT_TRUE(limited);
    EXPECT_EQ(ui.player(0)->mapBegin(), 0);

    QTimer::singleShot(50, [&] {
        auto *dialog = qobject_cast<QArchiveCalendarDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        // Two clicks choose the first and the last day; emitting the signal avoids having to hit
        // the day cells with the mouse.
        emit dialog->calendar()->clicked(QDate(2023, 5, 3));
        emit dialog->calendar()->clicked(QDate(2023, 5, 4));
        dialog->accept();
    });
    view->showCalendar();
    // Both days count in full in local time, from 0:00:00 on the 3rd to 23:59:59 on the 4th.
    EXPECT_EQ(ui.player(0)->mapBegin(),
              QDateTime(QDate(2023, 5, 3), QTime(0, 0)).toMSecsSinceEpoch());
    EXPECT_EQ(ui.player(0)->mapEnd(),
              QDateTime(QDate(2023, 5, 4), QTime(23, 59, 59)).toMSecsSinceEpoch());
}

TEST_F(ArchivePlayerViewTest, ExportNeedsACurrentCamera)
{
    const auto view = make();
    {
        // Set up before the call that opens the box. The block ends its life before the second
        // ModalCloser is made, so each list holds the titles of one export only.
        ModalCloser modals;
        view->exportAvi();
        EXPECT_EQ(modals.titles, QStringList {"Warning!"});
        EXPECT_EQ(modals.texts, QStringList {"Current camera is not set!"});
    }
    const QStringList ids = ui.addRecorder(QStringLiteral("tarn.001"), QStringLiteral("Rec A"), 1);
    ui.current.setVideoChannel(ids[0]);
    ModalCloser modals;
    view->exportAvi();
    EXPECT_EQ(modals.titles, QStringList {"Export AVI"});
}

TEST_F(ArchivePlayerViewTest, ATallViewTurnsTheMapAndStacksTheControls)
{
    const auto view = make();
    QArchMapBarWidget *bars = view->mapWidget()->barWidget();
    // The tall size comes first, so that the square one after it shows the vertical layout being
    // kept and not merely the layout a new view starts with.
    resize(view.get(), 300, 800);
    EXPECT_TRUE(view->isVertical());
    EXPECT_EQ(bars->orientation(), 2);
    EXPECT_EQ(view->controlsLayout()->direction(), QBoxLayout::TopToBottom);
    resize(view.get(), 500, 500); // square: unchanged
    EXPECT_TRUE(view->isVertical());
    resize(view.get(), 800, 300);
    EXPECT_FALSE(view->isVertical());
    EXPECT_EQ(bars->orientation(), 1);
    EXPECT_EQ(view->controlsLayout()->direction(), QBoxLayout::LeftToRight);
}

TEST_F(ArchivePlayerViewTest, TheMapsStatusTextShowsInTheMessageLabel)
{
    const auto view = make();
    // The signal is emitted in the map's place, so this checks the connection to the label and
    // needs no data request.
    emit view->mapWidget()->showMessage(QStringLiteral("Waiting for data ..."));
    EXPECT_EQ(view->messageLabel()->text(), "Waiting for data ...");
    EXPECT_EQ(view->messageLabel()->objectName(), "archiveMessageLabel");
}

} // namespace

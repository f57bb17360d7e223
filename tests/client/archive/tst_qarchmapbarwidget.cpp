/*
 * Drives the time map of the archive through a fake user interface and checks what reaches the
 * player and what the widget reports back. Ranges set on the player travel to the widget, which
 * shows them through an animation; clicks, drags and wheel steps on the widget travel the other
 * way and change the player's position or range. Tests therefore set a range, wait until it is
 * shown, and only then send input. Single bars are painted into images, where pixels and marker
 * rectangles are compared with hand-computed times, and the animation is tested alone.
 */
#include "client/archive/qarchmapbar.h"
#include "client/archive/qarchmapbarwidget.h"

#include "core/app/qcoretimeutils.h"
#include "core/app/qnotify.h"
#include "tests/client/archive/archiveuifixture.h"
#include "tests/support/kivtest.h"

#include <gtest/gtest.h>

#include <QtCore/QTimeZone>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QWheelEvent>

using archivetest::ArchiveUi;
using archivetest::ScopedZone;

namespace {

constexpr qint64 BarHourMs = 3600000;
constexpr qint64 BarDayMs = 24 * BarHourMs;
constexpr qint64 BarT = 1700000000000LL;

// Joins a bar widget to player 0 and to two recorders with three and two cameras; a and b hold the
// camera ids. Status texts are collected in messages, in the order they are emitted.
class ArchMapBarWidgetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        a = ui.addRecorder(QStringLiteral("tarn.001"), QStringLiteral("Rec A"), 3);
        b = ui.addRecorder(QStringLiteral("tarn.002"), QStringLiteral("Rec B"), 2);
        // Without a duration a new range is reached without a slide, though the tests still wait
        // for it in the event loop.
        widget.setAnimationDuration(0);
        widget.setDeviceManager(&ui.devices);
        widget.setArchive(&ui.archive);
        widget.setObjectManager(&ui.objects);
        widget.setPlayerNumber(0);
        resizeTo(1000, 200);
        QObject::connect(&widget, &QArchMapBarWidget::showMessage,
                         [this](const QString &text) { messages.append(text); });
    }

    void resizeTo(int width, int height)
    {
        const QSize old = widget.size();
        widget.resize(width, height);
        // A widget that is not shown gets its resize event from Qt only when it is shown, so the
        // event is sent by hand to make the layout follow now.
        QResizeEvent event(QSize(width, height), old);
        QApplication::sendEvent(&widget, &event);
    }

    void showRange(qint64 from, qint64 to)
    {
        // The widget takes its range from the player, so the range is set there. Pixel positions
        // are converted with the shown range, hence the wait until both ends have arrived.
        ui.player(0)->setMapRange(from, to);
        ASSERT_TRUE(kivtest::waitUntil(
            [&] { return widget.shownBegin() == from && widget.shownEnd() == to; }, 2000));
    }

    void mouse(QEvent::Type type, int x, int y)
    {
        QMouseEvent event(type, QPointF(x, y), QPointF(x, y), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(&widget, &event);
    }

    // The default y of 25 hits the first camera's bar when only that camera is on screen: the
    // header takes rows 0 to 19 and the bar rows 21 to 30.
    void pressAndRelease(int x1, int x2, int y = 25)
    {
        mouse(QEvent::MouseButtonPress, x1, y);
        mouse(QEvent::MouseMove, x2, y);
        mouse(QEvent::MouseButtonRelease, x2, y);
    }

    QArchMapBar *barOf(const QString &id)
    {
        for (QArchMapBar *bar : widget.bars())
            if (bar->channelId() == id)
                return bar;
        return nullptr;
    }

    // Declared before the widget, which receives pointers into it: members are destroyed in
    // reverse order, so the widget goes first.
    ArchiveUi ui;
    QStringList a, b;
    QArchMapBarWidget widget {&ui.kiv};
    QStringList messages;
};

TEST_F(ArchMapBarWidgetTest, OnlyDevicesWithCamerasOnScreenShowAHeader)
{
    ui.setOnScreen(b[0], true);
    widget.rebuildBars();
    const QList<QArchMapBar *> &bars = widget.bars();
    ASSERT_EQ(bars.size(), 7); // header and three cameras, header and two cameras
    EXPECT_EQ(bars[0]->label(), "Rec A");
    EXPECT_TRUE(bars[0]->rect().isEmpty());
    EXPECT_TRUE(bars[1]->rect().isEmpty());
    // A header is 20 px high, a camera's bar 10 px, and one pixel follows each: 20 + 1 + 10 + 1
    // gives the minimum height of 32. Hidden bars stay in the list with an empty rectangle, so
    // indexes do not shift.
    EXPECT_EQ(bars[4]->rect(), QRect(0, 0, 1000, 20));
    EXPECT_EQ(bars[5]->rect(), QRect(0, 21, 1000, 10));
    EXPECT_TRUE(bars[6]->rect().isEmpty());
    EXPECT_EQ(widget.minimumHeight(), 32);

    // The current camera's bar is tall too, and is scrolled into view.
    QList<QPoint> visible;
    QObject::connect(&widget, &QArchMapBarWidget::ensureVisibleSelectedBarAt,
                     [&](const QPoint &p) { visible.append(p); });
    // The test does not call rebuildBars again; the same bar objects are expected to get new
    // rectangles. The current camera's bar grows to 20 px, so the total is 21 + 21 + 21 + 11 = 74.
    ui.setOnScreen(a[1], true);
    ui.current.setVideoChannel(a[1]);
    EXPECT_EQ(bars[0]->rect(), QRect(0, 0, 1000, 20));
    EXPECT_EQ(bars[2]->rect(), QRect(0, 21, 1000, 20));
    EXPECT_TRUE(bars[2]->isCurrent());
    EXPECT_EQ(bars[4]->rect(), QRect(0, 42, 1000, 20));
    EXPECT_EQ(bars[5]->rect(), QRect(0, 63, 1000, 10));
    EXPECT_FALSE(bars[5]->isCurrent());
    EXPECT_EQ(widget.minimumHeight(), 74);
    ASSERT_FALSE(visible.isEmpty());
    // The bar covers rows 21 to 40, whose integer centre is 30.
    EXPECT_EQ(visible.last(), QPoint(0, 30));
}

TEST_F(ArchMapBarWidgetTest, VerticalOrientationTurnsTheMapAndStacksFromTheRight)
{
    ui.setOnScreen(a[0], true);
    widget.setOrientation(2);
    resizeTo(200, 1000);
    widget.rebuildBars();
    // The map keeps its time axis along x, 1000 long and 200 deep, and the transform turns it. Map
    // point (100, 5) lands at x = 200 - 5 = 195 and y = 100, so a greater depth lies further left.
    EXPECT_EQ(widget.mapRect(), QRect(0, 0, 1000, 200));
    EXPECT_EQ(widget.mapTransform().map(QPoint(100, 5)), QPoint(195, 100));
    EXPECT_EQ(widget.minimumWidth(), 32);
}

TEST_F(ArchMapBarWidgetTest, ObjectDetailChangesDoNotRebuildTheBars)
{
    // Every rebuild ends with a status message: the first one has come.
    ASSERT_TRUE(kivtest::waitUntil([&] { return !messages.isEmpty(); }, 5000));
    messages.clear();
    QNotify *notify = static_cast<QNotify *>(ui.devices.deviceNotify());
    // A detail change must stay silent, so the event loop gets 50 ms in which an unwanted rebuild
    // could report itself. The description change afterwards shows that the same notifier does
    // lead to a message.
    notify->notify(nullptr, IfDeviceInfo::ChangedObjects);
    kivtest::pumpFor(50);
    EXPECT_TRUE(messages.isEmpty());
    notify->notify(nullptr, IfDeviceInfo::ChangedDescription);
    EXPECT_TRUE(kivtest::waitUntil([&] { return messages.size() == 1; }, 2000));
}

TEST_F(ArchMapBarWidgetTest, ClickSeeksAndPicksTheCameraWhileADragSelectsARange)
{
    ui.setOnScreen(a[0], true);
    widget.rebuildBars(); // header 0..19, camera 21..30
    showRange(BarT, BarT + BarDayMs);

    // One pixel stands for 86400 ms here. A move of 5 px still counts as a click, and the position
    // comes from the press at 100, not from the release at 105: BarT + 8640000.
    pressAndRelease(100, 105);
    EXPECT_EQ(ui.current.videoChannel(), a[0]);
    EXPECT_EQ(ui.player(0)->position(), BarT + 100 * BarDayMs / 1000);
    EXPECT_EQ(ui.player(0)->mapBegin(), BarT);

    // From 6 px on the gesture is a drag. Its ends become the player's new range, BarT + 8640000
    // to BarT + 9158400, so the full day has to be shown again before the next gesture.
    pressAndRelease(100, 106);
    EXPECT_EQ(ui.player(0)->mapBegin(), BarT + 100 * BarDayMs / 1000);
    EXPECT_EQ(ui.player(0)->mapEnd(), BarT + 106 * BarDayMs / 1000);

    showRange(BarT, BarT + BarDayMs);
    pressAndRelease(106, 100); // right to left: the same range
    EXPECT_EQ(ui.player(0)->mapBegin(), BarT + 100 * BarDayMs / 1000);
    EXPECT_EQ(ui.player(0)->mapEnd(), BarT + 106 * BarDayMs / 1000);

    showRange(BarT, BarT + 2000); // 6 px are 12 ms: too short to count
    pressAndRelease(100, 106);
    EXPECT_EQ(ui.player(0)->mapBegin(), BarT);
    EXPECT_EQ(ui.player(0)->mapEnd(), BarT + 2000);
}

TEST_F(ArchMapBarWidgetTest, WheelScrollsOneTenthOfTheRangePerStep)
{
    showRange(BarT, BarT + BarDayMs);
    // An angle delta of 120 is one notch of a usual wheel. A positive one moves the range later, a
    // negative one earlier, and the span stays a day. Resetting the range after each step keeps
    // the second shift from starting at the first one's result.
    for (int delta : {120, -120}) {
        QWheelEvent event(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, delta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&widget, &event);
        const qint64 shift = delta > 0 ? 8640000 : -8640000; // 2.4 hours
        EXPECT_EQ(ui.player(0)->mapBegin(), BarT + shift) << delta;
        EXPECT_EQ(ui.player(0)->mapEnd(), BarT + BarDayMs + shift) << delta;
        showRange(BarT, BarT + BarDayMs);
    }
}

TEST_F(ArchMapBarWidgetTest, APositionOutsideTheRangeRecentresItKeepingTheSpan)
{
    showRange(BarT, BarT + BarDayMs);
    widget.setCursorTime(BarT + BarHourMs); // inside: no change
    EXPECT_EQ(ui.player(0)->mapBegin(), BarT);
    widget.setCursorTime(BarT + 3 * BarDayMs);
    // The new position becomes the middle of the range: half a day on either side gives BarT + 2.5
    // days to BarT + 3.5 days.
    EXPECT_EQ(ui.player(0)->mapBegin(), BarT + 3 * BarDayMs - BarDayMs / 2);
    EXPECT_EQ(ui.player(0)->mapEnd(), BarT + 3 * BarDayMs + BarDayMs / 2);
    EXPECT_EQ(widget.cursorTime(), BarT + 3 * BarDayMs);
}

TEST_F(ArchMapBarWidgetTest, AnEmptyRangeAsksForTheLastDayOnTheLocalClock)
{
    ScopedZone zone("Asia/Kolkata"); // whole local hours fall on half UTC hours
    ASSERT_EQ(ui.player(0)->mapBegin(), 0);
    // Grabbing renders the widget without showing it; painting with an empty range is what makes
    // it ask the player for one.
    widget.grab();
    const qint64 begin = ui.player(0)->mapBegin();
    const qint64 end = ui.player(0)->mapEnd();
    EXPECT_EQ(end - begin, BarDayMs);
    const QTime local = QDateTime::fromMSecsSinceEpoch(end).time();
    EXPECT_EQ(local.minute(), 0);
    EXPECT_EQ(local.second(), 0);
    EXPECT_EQ(QDateTime::fromMSecsSinceEpoch(end, QTimeZone::utc()).time().minute(), 30);
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // The end is the first whole local hour after now. At 14:20 local time it would be 15:00,
    // which is 09:30 UTC, so rounding in UTC would fail the minute checks above.
    EXPECT_LE(end - BarHourMs, now);
    EXPECT_GT(end, now);
}

// One playback is followed through its states, and each step builds on the one before. The fake
// stream is given a time or a status, report announces it, and the test compares the text and
// whether the position poll runs. Checks straight after report see the immediate reaction; those
// after pumpFor see what the poll did to the text.
TEST_F(ArchMapBarWidgetTest, MessageAndPollingFollowThePlayer)
{
    archivetest::FakeMediaStream &stream = *ui.streams[0];
    stream.set(BarT + 40, BarT);
    stream.script = {BarT + 80};
    ui.player(0)->playX1();
    EXPECT_TRUE(widget.isPolling());
    // The first frame came after the state notice: the poll picks it up.
    ASSERT_TRUE(kivtest::waitUntil([&] { return widget.cursorTime() == BarT + 40; }, 2000));
    EXPECT_EQ(messages.last(), QCoreTimeUtils::timeText(BarT + 40));

    // Waiting for pictures: the position stays until none has come for a while.
    widget.setWaitingTextDelay(3 * QArchMapBarWidget::PositionPollMs);
    stream.set(0);
    stream.report();
    EXPECT_EQ(messages.last(), QCoreTimeUtils::timeText(BarT + 40));
    EXPECT_TRUE(kivtest::waitUntil([&] { return widget.message() == "Waiting for data ..."; }));
    EXPECT_EQ(messages.last(), "Waiting for data ...");

    // The recorder is away: said so while playback waits, and the poll
    // leaves the text alone.
    stream.set(IfMediaStream::SourceAway);
    stream.report();
    EXPECT_EQ(messages.last(), "Recorder not available, waiting for it ...");
    EXPECT_TRUE(widget.isPolling());
    kivtest::pumpFor(3 * QArchMapBarWidget::PositionPollMs);
    EXPECT_EQ(widget.message(), "Recorder not available, waiting for it ...");
    // There but silent: said so, as the tiles say it.
    stream.set(IfMediaStream::SourceSilent);
    stream.report();
    EXPECT_EQ(messages.last(), "No answer from the recorder");
    ui.archiveQueue.now += 1000; // a second later
    stream.set(BarT + 80, BarT + 40);
    stream.script = {BarT + 120};
    stream.report(); // back: playback goes on
    ASSERT_TRUE(kivtest::waitUntil([&] { return widget.cursorTime() == BarT + 80; }, 2000));
    EXPECT_EQ(messages.last(), QCoreTimeUtils::timeText(BarT + 80));

    stream.set(-1);
    stream.report();
    EXPECT_EQ(messages.last(), "Nothing to play here");
    EXPECT_TRUE(widget.isPolling()); // the end keeps the poll running
    kivtest::pumpFor(3 * QArchMapBarWidget::PositionPollMs);
    EXPECT_EQ(widget.message(), "Nothing to play here"); // and the poll leaves the text alone
    stream.set(BarT + 120, BarT + 80);
    stream.report(); // no longer syncing, still at the end
    EXPECT_EQ(messages.last(), "Nothing to play here");
    // A seek leaves the end: the new position shows at once, stopped there.
    ui.player(0)->seek(BarT - 60000);
    EXPECT_EQ(ui.player(0)->state(), ArchivePlayerInterface::Stopped);
    EXPECT_EQ(widget.cursorTime(), BarT - 60000);
    EXPECT_EQ(messages.last(), QCoreTimeUtils::timeText(BarT - 60000));
    EXPECT_FALSE(widget.isPolling());
    // The stream now offers a time 40 ms past the seek target, but the player is stopped, so the
    // text keeps the target's time.
    stream.set(BarT - 59960, BarT - 60000);
    stream.report();
    EXPECT_EQ(messages.last(), QCoreTimeUtils::timeText(BarT - 60000));

    ui.player(0)->stop();
    EXPECT_FALSE(widget.isPolling());
    EXPECT_EQ(messages.last(), QCoreTimeUtils::timeText(widget.cursorTime()));
    // A stopped player waits for nothing, whatever its stream awaits.
    stream.set(0);
    stream.report();
    // Syncing alone does not bring up the waiting text: the player is syncing here, yet the text
    // remains the cursor's time because it is stopped.
    EXPECT_TRUE(ui.player(0)->isSyncing());
    EXPECT_EQ(messages.last(), QCoreTimeUtils::timeText(widget.cursorTime()));
}

TEST_F(ArchMapBarWidgetTest, EveryBarGetsTheCommonMarkersAndItsOwn)
{
    widget.rebuildBars();
    // The last field of an event ties it to a camera. The first event has none and reaches both
    // bars, the second belongs to a[0], hence two rectangles there and one on a[1].
    ui.player(0)->addEvents(
        {{1, BarT, BarT + 10, Qt::red, "all", QString()}, {2, BarT, BarT + 10, Qt::green, "own", a[0]}});
    QArchMapBar *first = barOf(a[0]);
    QArchMapBar *second = barOf(a[1]);
    ASSERT_TRUE(first && second);
    // Drawn once each so that the marker rectangles exist.
    QImage image(1000, 40, QImage::Format_ARGB32);
    QPainter painter(&image);
    first->setRect(QRect(0, 0, 1000, 10));
    second->setRect(QRect(0, 20, 1000, 10));
    first->paint(&painter, BarT - 1000, BarT + 1000);
    second->paint(&painter, BarT - 1000, BarT + 1000);
    EXPECT_EQ(first->eventRects().size(), 2);
    EXPECT_EQ(second->eventRects().size(), 1);
}

// A bar painted alone into an image: 301 px for 0 .. 3 000 000 ms, so one
// pixel is 10 000 ms.
class ArchMapBarPaintTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ids = ui.addRecorder(QStringLiteral("tarn.001"), QStringLiteral("Rec A"), 1);
        // Cells below 750 stay 0 and count as empty, the others are opaque green, so the map has
        // one visible boundary. The map is filled before the bar is given its channel, and so the
        // bar finds the cells when it attaches.
        std::vector<int> cells(QArchMapBar::MapCells, 0);
        for (std::size_t i = 750; i < cells.size(); ++i)
            cells[i] = int(0xff00ff00);
        ui.maps.at(ids[0])->update(1000000, 2500000, 1000000, 2500000, cells.data(),
                                   int(cells.size()));
        bar.setChannel(&ui.objects, ids[0]);
    }

    QImage paint(const QRect &rect, qint64 begin = 0, qint64 end = 3000000)
    {
        // The image reaches one column and two rows past the rectangle, leaving room to see what
        // is drawn around the bar. It starts transparent, so untouched pixels differ from the
        // bar's opaque colours.
        QImage image(rect.right() + 2, rect.bottom() + 3, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        bar.setRect(rect);
        bar.paint(&painter, begin, end);
        return image;
    }

    ArchiveUi ui;
    QStringList ids;
    QArchMapBar bar {&ui.kiv, nullptr};
};

TEST_F(ArchMapBarPaintTest, TheMapImageFillsItsOwnRangeAndEmptyCellsGetTheirColour)
{
    EXPECT_EQ(bar.mapName(), "map..arch..0..tarn.001..0");
    EXPECT_EQ(bar.name(), ui.channels.at(ids[0])->name());
    EXPECT_EQ(bar.mapBegin(), 1000000);
    EXPECT_EQ(bar.mapEnd(), 2500000);
    EXPECT_EQ(bar.image().pixel(0, 0), QArchMapBar::EmptyCellColor);
    EXPECT_EQ(bar.image().pixel(1499, 0), 0xff00ff00);

    const QImage image = paint(QRect(0, 1, 301, 8)); // 8 px: no name box
    // At 10000 ms per pixel, x = 50 is 500000 ms, before the map begins at 1000000. 120 falls into
    // the empty cells, 240 into the green ones, and 290 is 2900000 ms, after the end at 2500000.
    EXPECT_EQ(image.pixel(50, 4), 0xff0000ff); // before the map's range: blue
    EXPECT_EQ(image.pixel(120, 4), QArchMapBar::EmptyCellColor);
    EXPECT_EQ(image.pixel(240, 4), 0xff00ff00);
    EXPECT_EQ(image.pixel(290, 4), 0xff0000ff); // after it
}

TEST_F(ArchMapBarPaintTest, ANameBoxNeedsMoreThan50PxOfAQuarterOfTheBar)
{
    // In integers 203 / 4 is 50, which is not more than 50, while 204 / 4 is 51. Without the box,
    // x = 2 shows the blue of a time before the map; with it, black.
    EXPECT_EQ(paint(QRect(0, 1, 203, 10)).pixel(2, 5), 0xff0000ff);
    EXPECT_EQ(paint(QRect(0, 1, 204, 10)).pixel(2, 5), 0xff000000);
}

TEST_F(ArchMapBarPaintTest, ANarrowMarkerIsWidenedAndReachesAroundTheBar)
{
    bar.setEvents({{1, 1500000, 1500001, Qt::red, "alarm", QString()},
                   {1, 5000000, 6000000, Qt::red, "later", QString()}});
    const QImage image = paint(QRect(0, 1, 301, 8));
    ASSERT_EQ(bar.eventRects().size(), 2);
    // The one-millisecond event falls on x = 150 and is widened by a pixel on each side.
    // Vertically it covers rows 0 to 9, one beyond the bar's rows 1 to 8 at both ends.
    EXPECT_EQ(bar.eventRects()[0], QRect(QPoint(149, 0), QPoint(151, 9)));
    // An event outside the painted range keeps an empty rectangle instead of being dropped, so
    // rectangle i still belongs to event i.
    EXPECT_TRUE(bar.eventRects()[1].isEmpty());
    EXPECT_EQ(image.pixel(151, 0), 0xffff0000);
    EXPECT_EQ(bar.eventTextAt(QPoint(150, 5)), "alarm");
    EXPECT_EQ(bar.eventTextAt(QPoint(160, 5)), QString());
}

TEST(ArchMapAnimationTest, SlidesTimesInIntegerSteps)
{
    QArchMapAnimation animation;
    animation.setDuration(0);
    // The value does not fit into 32 bits, so a time cut down to int anywhere on the way would
    // show up here. The end time is known as soon as the slide starts; the current time is waited
    // for in the event loop.
    animation.jumpTo(BarT);
    EXPECT_EQ(animation.currentTime64(), BarT);
    animation.slideTo(BarT + BarDayMs);
    EXPECT_EQ(animation.endTime64(), BarT + BarDayMs);
    EXPECT_TRUE(kivtest::waitUntil([&] { return animation.currentTime64() == BarT + BarDayMs; }, 2000));
}

} // namespace

/*
 * Checks the time scale at three levels: the painter that picks a step, places ticks and writes
 * labels; the widget that shows a player's range; and the frame that puts the scale under the
 * scrolling bars. The painter turns a range and a width into a step, finds ticks on the local
 * clock and lays out labels, and paint has to draw what layout says. Expected times are built in
 * UTC while the zone and locale are set for the test, so local midnight and the half-hour offset
 * can be told apart. The frame tests then compare both widgets on one player.
 */
#include "client/archive/qarchmapbarwidget.h"
#include "client/archive/qarchmapfullwidget.h"
#include "client/archive/qarchmapscalepainter.h"
#include "client/archive/qarchmapscalewidget.h"

#include "core/app/qcoretimeutils.h"
#include "tests/client/archive/archiveuifixture.h"
#include "tests/support/kivtest.h"

#include <gtest/gtest.h>

#include <QtCore/QTimeZone>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QResizeEvent>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

#include <algorithm>

using archivetest::ArchiveUi;
using archivetest::ScopedZone;

namespace {

constexpr qint64 MinuteMs = 60000;
constexpr qint64 HourMs = 60 * MinuteMs;
constexpr qint64 DayMs = 24 * HourMs;

// Builds expected times independently of the zone a test has set; the arguments are UTC, not local
// time.
qint64 utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), QTimeZone::utc()).toMSecsSinceEpoch();
}

TEST(ArchMapScalePainterTest, StepIsTheTableEntryClosestToAPartOfTheRange)
{
    const QArchMapScalePainter scale;
    struct Case
    {
        qint64 range;
        int width;
        qint64 step;
    };
    // The range is divided by one part per 150 px, at least two, and the nearest table entry wins.
    // 900 px make 6 parts, so a day aims at 4 h. 1500 px make 10 parts, so 2000 ms aim at 200 ms
    // and get 100. At the far end 400 days aim at 200 days and get 31 days.
    const Case cases[] = {
        {DayMs, 900, 2 * HourMs}, // target 4 h: 2 h and 6 h tie, the smaller wins
        {10 * MinuteMs, 300, 5 * MinuteMs}, // n = 2
        {2000, 1500, 100}, // n = 10, target 200
        {10 * MinuteMs, 100, 5 * MinuteMs}, // narrower than 300 px still divides by 2
        {1, 1500, 10},
        {400 * DayMs, 300, 2678400000LL},
    };
    for (const Case &c : cases)
        EXPECT_EQ(scale.chooseStep(c.range, c.width), c.step) << c.range << " " << c.width;
}

TEST(ArchMapScalePainterTest, TimeFormatsWithAndWithoutSeconds)
{
    {
        // The painter is created after the locale is set, because its formats depend on it. The
        // braces end this setting before the next block makes its own.
        ScopedZone zone("UTC", QLocale::c()); // short format has seconds
        const QArchMapScalePainter scale;
        EXPECT_EQ(scale.timeWithSeconds(), QLocale::c().timeFormat(QLocale::ShortFormat));
        EXPECT_FALSE(scale.timeWithoutSeconds().contains(QLatin1Char('s')));
        EXPECT_TRUE(scale.timeWithoutSeconds().endsWith(QStringLiteral("mm")));
    }
    {
        const QLocale us(QLocale::English, QLocale::UnitedStates);
        ScopedZone zone("UTC", us);
        const QArchMapScalePainter scale;
        const QString format = us.timeFormat(QLocale::ShortFormat);
        ASSERT_FALSE(format.contains(QLatin1Char('s')));
        EXPECT_EQ(scale.timeWithoutSeconds(), format);
        QString expected = format;
        // The seconds go behind the last lower-case m, not at the end of the format, so that a
        // day-period mark stays last: h:mm AP becomes h:mm:ss AP.
        expected.insert(format.lastIndexOf(QLatin1Char('m')) + 1, QStringLiteral(":ss"));
        EXPECT_EQ(scale.timeWithSeconds(), expected);
    }
}

TEST(ArchMapScalePainterTest, LabelsFollowTheStepOnTheLocalClock)
{
    ScopedZone zone("Asia/Kolkata", QLocale::c()); // UTC+05:30
    const QArchMapScalePainter scale;
    const QLocale c = QLocale::c();
    const QString withSeconds = scale.timeWithSeconds();
    const QString withoutSeconds = scale.timeWithoutSeconds();
    const qint64 t = utc(2023, 11, 14, 8, 30, 15); // 14:00:15 local
    const qint64 localMidnight = utc(2023, 11, 13, 18, 30);

    // The label depends on the tick's time as well as on the step. A tick inside a second shows
    // only its milliseconds, a tick on a whole second shows the time of day, with seconds for
    // steps of 100 ms and 5 s and without them for 5 minutes.
    EXPECT_EQ(scale.tickLabel(t + 300, 100), "300ms");
    EXPECT_EQ(scale.tickLabel(t + 100, 100), "100ms"); // the count, not "z"
    EXPECT_EQ(scale.tickLabel(t, 100), c.toString(QTime(14, 0, 15), withSeconds));
    EXPECT_EQ(scale.tickLabel(t, 5000), c.toString(QTime(14, 0, 15), withSeconds));
    EXPECT_EQ(scale.tickLabel(t, 5 * MinuteMs), c.toString(QTime(14, 0), withoutSeconds));
    // At local midnight the date joins the time even though the step is only an hour; otherwise
    // nothing beside the tick would say that a new day begins.
    EXPECT_EQ(scale.tickLabel(localMidnight, HourMs),
              c.toString(QDateTime::fromMSecsSinceEpoch(localMidnight), QLocale::ShortFormat));
    EXPECT_EQ(scale.tickLabel(t, DayMs),
              c.toString(QDateTime::fromMSecsSinceEpoch(t), QLocale::ShortFormat));

    // With 100 ms steps most tick labels give only milliseconds, so the date label carries the
    // time too. From 500 ms on it is the date alone, and with day steps it is empty because each
    // tick label already has the date.
    EXPECT_EQ(scale.dateLabel(t, 100),
              c.toString(QDateTime::fromMSecsSinceEpoch(t), QLocale::LongFormat));
    EXPECT_EQ(scale.dateLabel(t, 500), c.toString(QDate(2023, 11, 14), QLocale::LongFormat));
    EXPECT_EQ(scale.dateLabel(t, HourMs), c.toString(QDate(2023, 11, 14), QLocale::LongFormat));
    EXPECT_TRUE(scale.dateLabel(t, DayMs).isEmpty());
}

TEST(ArchMapScalePainterTest, TicksFallOnWholeLocalMultiplesOfTheStep)
{
    ScopedZone zone("Asia/Kolkata", QLocale::c());
    const qint64 begin = utc(2023, 11, 14, 8, 10); // 13:40 local
    // In local time the begin is 13:40, so the next hour is 14:00, or 08:30 UTC. Rounding in UTC
    // would give 09:00, which is 14:30 on the local clock.
    EXPECT_EQ(QArchMapScalePainter::firstTick(begin, HourMs), utc(2023, 11, 14, 8, 30));
    EXPECT_EQ(QArchMapScalePainter::firstTick(begin, DayMs), utc(2023, 11, 14, 18, 30));
    // Strictly after: a tick time itself moves on by one step.
    EXPECT_EQ(QArchMapScalePainter::firstTick(utc(2023, 11, 14, 8, 30), HourMs),
              utc(2023, 11, 14, 9, 30));
    // Two-day steps count local midnights from 1970-01-01.
    const qint64 two = QArchMapScalePainter::firstTick(begin, 2 * DayMs);
    // The remainder is taken on local milliseconds, since a local midnight is no multiple of a day
    // in UTC here. The two checks below pin the tick to the first multiple after the begin.
    EXPECT_EQ(QCoreTimeUtils::utcToLocalMSecs(two) % (2 * DayMs), 0);
    EXPECT_GT(two, begin);
    EXPECT_LE(two - begin, 2 * DayMs);
}

TEST(ArchMapScalePainterTest, PaintsMajorAndMinorTicksAtTheirPlaces)
{
    ScopedZone zone("UTC", QLocale::c());
    QArchMapScalePainter scale;
    scale.setRect(QRect(0, 0, 900, 35));
    QImage image(900, 35, QImage::Format_RGB32);
    // A new QImage has undefined contents; the black ground makes the grey ticks and the gaps
    // between them readable.
    image.fill(Qt::black);
    {
        // The inner block ends the painter before the pixels are read.
        QPainter painter(&image);
        const qint64 begin = utc(2023, 11, 14);
        scale.paint(&painter, begin, begin + DayMs); // 2 h steps of 75 px from 02:00
    }
    const QRgb grey = QColor(Qt::lightGray).rgb();
    // A day on 900 px is 37.5 px per hour. The loop starts at 75 because the first tick comes
    // strictly after the begin, at 02:00, and minor ticks stand at odd hours, for instance 01:00
    // at 37.5 px.
    for (int x = 75; x < 900; x += 75) {
        EXPECT_EQ(image.pixel(x, 4), grey) << x; // major tick, 5 px deep
        EXPECT_EQ(image.pixel(x - 37, 2), grey) << x; // minor tick half a step before
        EXPECT_NE(image.pixel(x - 37, 4), grey) << x; // which is only 2 px deep
    }
}

// A tick at midnight shows its date and time, which wrap under the tick down
// into the date label's row. Whatever the width, the date label covers no
// tick label, and paint draws the texts only where the layout puts them.
TEST(ArchMapScalePainterTest, TheDateLabelCoversNoTickLabel)
{
    const qint64 monday = utc(2026, 12, 14);
    const QLocale gb(QLocale::English, QLocale::UnitedKingdom);
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    struct Case
    {
        QLocale locale;
        int width;
        qint64 begin;
        qint64 range;
        bool allLabels; // room to move the date label past the tick labels
    };
    const Case cases[] = {
        {QLocale::c(), 900, monday - 2 * HourMs, DayMs, true}, // 2 h steps, midnight at 75 px
        {QLocale::c(), 600, monday - 30 * MinuteMs, 12 * HourMs, true}, // midnight at 25 px
        {QLocale::c(), 1200, monday - 10 * MinuteMs, 2 * HourMs, true}, // 15 min steps
        {QLocale::c(), 1920, monday - 3 * HourMs, 2 * DayMs, true}, // 6 h steps
        {QLocale::c(), 330, monday - 15 * MinuteMs, HourMs, true}, // 30 min steps
        {QLocale::c(), 220, monday - 30 * MinuteMs, HourMs, false}, // no room beside
        {gb, 900, monday - 2 * HourMs, DayMs, true},
        {us, 900, monday - 2 * HourMs, DayMs, true},
        {QLocale::c(), 900, monday + 8 * HourMs, 10 * MinuteMs, true}, // no midnight
    };
    for (const Case &c : cases) {
        // Both the label texts and their widths depend on the locale, so it is set for each case
        // before the painter is created.
        ScopedZone zone("UTC", c.locale);
        const QString where = QStringLiteral("%1 %2 px from %3")
                                  .arg(c.locale.name())
                                  .arg(c.width)
                                  .arg(QDateTime::fromMSecsSinceEpoch(c.begin, QTimeZone::utc())
                                           .toString(Qt::ISODate));
        SCOPED_TRACE(where.toStdString());
        QArchMapScalePainter scale;
        const QRect rect(0, 0, c.width, 35);
        scale.setRect(rect);
        QImage image(rect.size(), QImage::Format_RGB32);
        image.fill(Qt::black);
        QPainter painter(&image);
        // Layout gets the metrics of the very painter that paint uses, and the same range. With
        // other metrics the rectangles would not match the drawn text, and the pixel check below
        // would compare different things.
        const QArchMapScalePainter::Layout layout =
            scale.layout(painter.fontMetrics(), c.begin, c.begin + c.range);
        scale.paint(&painter, c.begin, c.begin + c.range);
        painter.end();

        ASSERT_FALSE(layout.dateRect.isEmpty());
        ASSERT_GE(layout.ticks.size(), 1u);
        EXPECT_GE(layout.dateRect.left(), 0);
        EXPECT_LE(layout.dateRect.right(), rect.right());
        // Starts with the date label, so a complete set is one more than the ticks. With 3 ticks
        // that is 4 rectangles, and a case without enough room may drop to 3.
        std::vector<QRect> drawn {layout.dateRect};
        for (const QArchMapScalePainter::Tick &tick : layout.ticks) {
            // An empty rectangle marks a tick whose label was left out; the tick itself stays in
            // the layout.
            if (tick.labelRect.isEmpty())
                continue;
            EXPECT_FALSE(tick.labelRect.intersects(layout.dateRect))
                << tick.label.toStdString() << " at " << tick.x;
            drawn.push_back(tick.labelRect);
        }
        if (c.allLabels)
            EXPECT_EQ(drawn.size(), layout.ticks.size() + 1);
        else
            EXPECT_GE(drawn.size(), layout.ticks.size()); // at most one label left out

        // Below the ticks there is only text, and only where the layout says
        // (a pixel of slack for antialiased edges).
        int outside = 0;
        // Major ticks reach down 5 px from the top, so the search begins below them at row 6.
        for (int y = 6; y < rect.height(); ++y) {
            for (int x = 0; x < rect.width(); ++x) {
                if (image.pixel(x, y) == QColor(Qt::black).rgb())
                    continue;
                const bool inside = std::any_of(drawn.cbegin(), drawn.cend(), [&](const QRect &r) {
                    return r.adjusted(-1, -1, 1, 1).contains(x, y);
                });
                outside += inside ? 0 : 1;
            }
        }
        EXPECT_EQ(outside, 0);
    }
}

TEST(ArchMapScalePainterTest, ARangeFarWiderThanTheLargestStepDoesNotHang)
{
    QArchMapScalePainter scale;
    scale.setRect(QRect(0, 0, 10, 35));
    QImage image(10, 35, QImage::Format_RGB32);
    QPainter painter(&image);
    // No result is compared: the test passes when paint returns, and a tick loop that does not end
    // would show as a hang.
    scale.paint(&painter, 1, 1 + 3650 * DayMs);
    scale.paint(&painter, 5, 5); // and an empty range draws only the line
    SUCCEED();
}

TEST(ArchMapFullWidgetTest, WiresTheBarsAndTheScaleToOnePlayer)
{
    ArchiveUi ui(2);
    // The range is set before init, so the scale must take it over when it is attached, without a
    // change notice. Player 1 is used rather than 0 so that a widget stuck on the first player
    // would be noticed.
    ui.player(1)->setMapRange(1000000, 2000000);
    QArchMapFullWidget frame;
    frame.init(&ui.kiv, &ui.devices, &ui.objects, &ui.archive, 1);
    ASSERT_NE(frame.barWidget(), nullptr);
    EXPECT_EQ(frame.area()->widget(), frame.barWidget());
    EXPECT_EQ(frame.barWidget()->playerNumber(), 1);
    EXPECT_EQ(frame.scaleWidget()->playerNumber(), 1);
    EXPECT_EQ(frame.scaleWidget()->shownBegin(), 1000000);
    EXPECT_EQ(frame.scaleWidget()->shownEnd(), 2000000);

    frame.resize(600, 200);
    QResizeEvent resize(QSize(600, 200), QSize());
    QApplication::sendEvent(&frame, &resize);
    // The scale keeps its 35 px at the bottom and the scroll area gets the rest, 200 - 35 = 165.
    EXPECT_EQ(frame.area()->geometry(), QRect(0, 0, 600, 165));
    EXPECT_EQ(frame.scaleWidget()->geometry(), QRect(0, 165, 600, 35));

    // Both slide to the player's new range.
    frame.barWidget()->setAnimationDuration(0);
    frame.scaleWidget()->setAnimationDuration(0);
    ui.player(1)->setMapRange(3000000, 4000000);
    EXPECT_TRUE(kivtest::waitUntil(
        [&] {
            return frame.scaleWidget()->shownBegin() == 3000000
                && frame.barWidget()->shownEnd() == 4000000;
        },
        2000));

    QStringList shown;
    QObject::connect(&frame, &QArchMapFullWidget::showMessage,
                     [&](const QString &text) { shown.append(text); });
    // The text is emitted by the bars but awaited on the frame, which has to pass the signal on.
    emit frame.barWidget()->showMessage(QStringLiteral("hello"));
    EXPECT_EQ(shown, QStringList {"hello"});
}

// Press and release come at the same point, so the bar widget takes them as a click and not as a
// drag. Both events are sent directly and have been handled when the function returns.
void leftClick(QWidget *widget, const QPoint &at)
{
    const QPointF global = widget->mapToGlobal(QPointF(at));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), global, Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

// A person who clicks the time map straight above a tick of the scale plays
// from the time of that tick's label, give or take one pixel's worth: with
// the scroll bar that many cameras bring and without it, in every zoom.
TEST(ArchMapFullWidgetTest, AClickAboveALabelsTickPlaysFromThatLabelsTime)
{
    ScopedZone zone("UTC", QLocale::c());
    ArchiveUi ui;
    const QStringList cameras
        = ui.addRecorder(QStringLiteral("tarn.001"), QStringLiteral("Rec"), 12);
    QArchMapFullWidget frame;
    frame.init(&ui.kiv, &ui.devices, &ui.objects, &ui.archive, 0);
    QArchMapBarWidget *bars = frame.barWidget();
    QArchMapScaleWidget *scale = frame.scaleWidget();
    bars->setAnimationDuration(0);
    scale->setAnimationDuration(0);
    // Leaves 100 px for the scroll area. By the bar heights one camera needs 32 px, while twelve
    // need 21 + 12 * 11 = 153 px and so bring the scroll bar.
    frame.resize(1000, QArchMapFullWidget::ScaleHeight + 100);
    frame.show();
    ASSERT_TRUE(kivtest::waitUntil([&] { return frame.isVisible(); }));

    // An uneven begin keeps the ticks off the left edge, so an offset between the two widgets
    // cannot hide behind round numbers.
    const qint64 begin = utc(2023, 11, 14, 3, 7, 13, 250);
    const qint64 ranges[] = {DayMs, 3 * HourMs, 45 * MinuteMs, 10 * MinuteMs, 2000};
    for (const bool scrollBar : {false, true}) {
        // One camera fits the 100 px; twelve need the scroll bar.
        for (qsizetype i = 0; i < (scrollBar ? cameras.size() : 1); ++i)
            ui.setOnScreen(cameras.at(i), true);
        bars->rebuildBars();
        // The scroll bar takes width from the bars and so changes the time per pixel; the ranges
        // are tried only once it has come or stayed away.
        ASSERT_TRUE(kivtest::waitUntil(
            [&] { return frame.area()->verticalScrollBar()->isVisible() == scrollBar; }));
        for (const qint64 range : ranges) {
            SCOPED_TRACE(testing::Message() << (scrollBar ? "with" : "without")
                                            << " scroll bar, range " << range << " ms");
            ui.player(0)->setMapRange(begin, begin + range);
            // Both widgets must have arrived: the click is converted with the bars' shown range,
            // while the expected tick times are laid out for the range just set.
            ASSERT_TRUE(kivtest::waitUntil([&] {
                return bars->shownEnd() == begin + range && scale->shownEnd() == begin + range;
            }));
            QFontMetrics metrics(scale->font());
            const QArchMapScalePainter::Layout layout
                = scale->scale().layout(metrics, begin, begin + range);
            // The duration of one pixel, rounded up, is the allowed error. A day on 1000 px would
            // give 86400 + 1 ms.
            const qint64 pixel = range / bars->mapRect().width() + 1;
            int labels = 0;
            for (const QArchMapScalePainter::Tick &tick : layout.ticks) {
                if (tick.labelRect.isEmpty())
                    continue;
                ++labels;
                // The label stands on its tick.
                EXPECT_LE(std::abs(tick.labelRect.center().x() - tick.x), 1)
                    << tick.label.toStdString();
                // The two widgets have different parents, so the tick's x goes through the frame's
                // coordinates into those of the bars. A frame border or scroll offset is thereby
                // taken into account.
                const QPoint above = bars->mapFrom(&frame, scale->mapTo(&frame, QPoint(tick.x, 0)));
                // The height comes from the part of the bars that is in view, as their upper rows
                // may be scrolled out.
                const QPoint click(above.x(), bars->visibleRegion().boundingRect().top() + 2);
                leftClick(bars, click);
                EXPECT_LE(std::abs(ui.player(0)->position() - tick.time), pixel)
                    << tick.label.toStdString() << " at " << tick.x << " played "
                    << ui.player(0)->position() - tick.time << " ms off";
            }
            // Guards the loop itself: if the labels were all left out, no click would have been
            // checked.
            EXPECT_GE(labels, 2);
        }
    }
}

TEST(ArchMapScaleWidgetTest, ANumberOutsideThePlayersAttachesNone)
{
    ArchiveUi ui(1);
    ui.player(0)->setMapRange(1000000, 2000000);
    QArchMapScaleWidget scale;
    scale.setArchive(&ui.archive);
    // With one player only number 0 exists. The refused number reads back as -1 and leaves the
    // shown range at 0, although player 0 already has one.
    scale.setPlayerNumber(1);
    EXPECT_EQ(scale.playerNumber(), -1);
    EXPECT_EQ(scale.shownBegin(), 0);
    // A refused number does not block a later valid one, and the player's range is there at once,
    // without a wait.
    scale.setPlayerNumber(0);
    EXPECT_EQ(scale.playerNumber(), 0);
    EXPECT_EQ(scale.shownEnd(), 2000000);
}

} // namespace

/*
 * Checks how clicked days become a time range. A click enters through the calendar widget's
 * clicked signal, the widget keeps the first and last day, and the dialog turns them into UTC
 * milliseconds by the local time zone. Each dialog test sets its zone before it creates the
 * dialog, so the expected UTC values hold on a machine in another zone. The last test paints
 * single cells and reads a pixel back.
 */
#include "client/archive/qarchivecalendardialog.h"
#include "client/archive/qkivcalendarwidget.h"

#include "tests/client/archive/archivefakes.h"

#include <gtest/gtest.h>

#include <QtCore/QTimeZone>
#include <QtGui/QPainter>
#include <QtWidgets/QToolButton>

using archivetest::ScopedZone;

namespace {

qint64 calendarUtc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), QTimeZone::utc()).toMSecsSinceEpoch();
}

class Calendar : public QKivCalendarWidget
{
public:
    using QKivCalendarWidget::paintCell;
};

TEST(KivCalendarTest, ClicksPickADayExtendToALaterOneOrStartOver)
{
    struct Case
    {
        std::vector<int> clicks;
        std::vector<std::pair<int, int>> ranges; // after each click
    };
    const Case cases[] = {
        {{5, 8, 3}, {{5, 5}, {5, 8}, {3, 3}}},
        {{8, 5}, {{8, 8}, {5, 5}}},
        {{6, 6}, {{6, 6}, {6, 6}}},
        {{6, 9, 9}, {{6, 6}, {6, 9}, {9, 9}}},
    };
    // Click i is checked against ranges[i]. With 5, 8, 3 the first click gives a one-day range, 8
    // is later and extends it to 5..8, and 3 starts over.
    for (const Case &c : cases) {
        QKivCalendarWidget calendar;
        for (std::size_t i = 0; i < c.clicks.size(); ++i) {
            emit calendar.clicked(QDate(2023, 5, c.clicks[i]));
            EXPECT_EQ(calendar.rangeBegin(), QDate(2023, 5, c.ranges[i].first)) << i;
            EXPECT_EQ(calendar.rangeEnd(), QDate(2023, 5, c.ranges[i].second)) << i;
        }
    }
}

TEST(ArchiveCalendarDialogTest, ARangeRunsFromLocalMidnightTo235959OfTheLastDay)
{
    ScopedZone zone("Europe/Warsaw"); // summer time begins on 2023-03-26
    QArchiveCalendarDialog dialog;
    EXPECT_EQ(dialog.rangeBegin(), 0);
    EXPECT_EQ(dialog.rangeEnd(), 0);
    emit dialog.calendar()->clicked(QDate(2023, 3, 25));
    emit dialog.calendar()->clicked(QDate(2023, 3, 26));
    // The two days last 47 hours, not 48, because 26 March loses an hour: the begin is converted
    // with UTC+1 and the end with UTC+2.
    EXPECT_EQ(dialog.rangeBegin(), calendarUtc(2023, 3, 24, 23)); // 00:00 CET
    EXPECT_EQ(dialog.rangeEnd(), calendarUtc(2023, 3, 26, 21, 59, 59)); // 23:59:59.000 CEST

    dialog.findChild<QToolButton *>(QStringLiteral("toolButton"))->click();
    EXPECT_FALSE(dialog.calendar()->rangeBegin().isValid());
    EXPECT_EQ(dialog.rangeBegin(), 0);
    EXPECT_EQ(dialog.rangeEnd(), 0);
}

TEST(ArchiveCalendarDialogTest, TheRecordedRangeLimitsTheDaysOnTheLocalCalendar)
{
    ScopedZone zone("Asia/Tokyo"); // UTC+9
    QArchiveCalendarDialog dialog;
    const QDate defaultMin = dialog.calendar()->minimumDate();
    const QDate defaultMax = dialog.calendar()->maximumDate();
    // A begin of 0 or a negative end leaves both limits as they were, even though the other value
    // is usable.
    dialog.setDateRange(0, calendarUtc(2023, 5, 10));
    dialog.setDateRange(calendarUtc(2023, 5, 1), -5);
    EXPECT_EQ(dialog.calendar()->minimumDate(), defaultMin);
    EXPECT_EQ(dialog.calendar()->maximumDate(), defaultMax);

    dialog.setDateRange(calendarUtc(2023, 5, 1, 16), calendarUtc(2023, 5, 10, 12)); // 2 May 01:00 to 10 May 21:00
    EXPECT_EQ(dialog.calendar()->minimumDate(), QDate(2023, 5, 2));
    // The upper limit is one day past the last recorded local day, 10 May, so 11 May can still be
    // clicked.
    EXPECT_EQ(dialog.calendar()->maximumDate(), QDate(2023, 5, 11));

    emit dialog.calendar()->clicked(QDate(2023, 5, 1)); // outside: refused
    EXPECT_FALSE(dialog.calendar()->rangeBegin().isValid());
    emit dialog.calendar()->clicked(QDate(2023, 5, 11));
    EXPECT_EQ(dialog.calendar()->rangeBegin(), QDate(2023, 5, 11));
}

TEST(KivCalendarTest, TheRangeIsPaintedYellowAndOtherDaysPlain)
{
    Calendar calendar;
    emit calendar.clicked(QDate(2023, 5, 5));
    emit calendar.clicked(QDate(2023, 5, 8));
    const QColor plain = calendar.palette().color(calendar.backgroundRole());
    // Days 4 and 9 lie just outside the range 5..8. The image starts uninitialised, so the pixel
    // matches only if paintCell fills the background itself.
    for (int day : {4, 5, 8, 9}) {
        QImage image(30, 20, QImage::Format_RGB32);
        QPainter painter(&image);
        calendar.paintCell(&painter, QRect(0, 0, 30, 20), QDate(2023, 5, day));
        painter.end();
        const QColor expected = day >= 5 && day <= 8 ? QColor(Qt::yellow) : plain;
        EXPECT_EQ(image.pixelColor(1, 1), expected) << day;
    }
}

} // namespace

/*
 * Drives the timetable widget with synthetic mouse and key events, then reads the result from its
 * week() bit array, where one bit stands for a quarter of an hour. The helpers at the top repeat
 * the grid's layout and bit order as plain numbers, so a change to either in the widget has to be
 * made here too. A drag's mode comes from earlier events: Ctrl has to be sent before the press to
 * make it clear cells.
 */
#include "client/scheduler/qtimetablewidget.h"
#include "tests/client/widgettest.h"

#include <gtest/gtest.h>

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>

namespace {

// The centre of cell (column, row), in widget coordinates.
QPoint cellAt(int column, int row)
{
    // The grid starts at (20, 20) with cells 6 wide and 40 high; cellAt(10, 1) gives (83, 80).
    return {20 + column * 6 + 3, 20 + row * 40 + 20};
}

int bit(int column, int row)
{
    // Row by row, 96 quarter-hours to a day: bit(4, 2) is 196.
    return column + 96 * row;
}

class TimeTableWidget : public ::testing::Test
{
protected:
    void mouse(QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::LeftButton)
    {
        widgettest::sendMouse(&widget, type, at, button);
    }
    void press(QPoint at, Qt::MouseButton button = Qt::LeftButton)
    {
        mouse(QEvent::MouseButtonPress, at, button);
    }
    void move(QPoint at) { mouse(QEvent::MouseMove, at); }
    void release(QPoint at) { mouse(QEvent::MouseButtonRelease, at); }
    void key(QEvent::Type type)
    {
        QKeyEvent event(type, Qt::Key_Control,
                        type == QEvent::KeyPress ? Qt::ControlModifier : Qt::NoModifier);
        QApplication::sendEvent(&widget, &event);
    }

    // GoogleTest builds a new fixture for each test, so no held Ctrl or unfinished drag carries
    // over.
    QTimeTableWidget widget;
};

TEST_F(TimeTableWidget, GeometryAndAnEmptyWeek)
{
    EXPECT_EQ(widget.size(), QSize(600, 320));
    EXPECT_EQ(widget.frame(), QRect(20, 20, 576, 280));
    EXPECT_EQ(widget.cell(95, 6), QRect(20 + 95 * 6, 20 + 6 * 40, 6, 40));
    EXPECT_EQ(widget.week().size(), 672);
    EXPECT_EQ(widget.week().count(true), 0);
    EXPECT_EQ(widget.focusPolicy(), Qt::StrongFocus);
}

TEST_F(TimeTableWidget, ClicksSetTheCellUnderThePointer)
{
    press(cellAt(0, 0));
    release(cellAt(0, 0));
    // (595 - 20) / 6 is column 95 and (299 - 20) / 40 is row 6, hence bit 671 below.
    press({595, 299}); // the bottom-right cell, on the frame's last pixel
    release({595, 299});
    // Wednesday 13:30: (dow 3 - 1) * 96 + 13 * 4 + 30 / 15.
    press(cellAt(13 * 4 + 2, 2));
    release(cellAt(13 * 4 + 2, 2));
    EXPECT_EQ(widget.week().count(true), 3);
    EXPECT_TRUE(widget.week().testBit(0));
    EXPECT_TRUE(widget.week().testBit(671));
    EXPECT_TRUE(widget.week().testBit((3 - 1) * 96 + 13 * 4 + 30 / 15));
}

TEST_F(TimeTableWidget, PressesOutsideTheGridOrWithOtherButtonsDoNothing)
{
    press({5, 5});
    // Over a valid cell, so it would paint if the press outside had begun a drag.
    move(cellAt(10, 3));
    press(cellAt(4, 1), Qt::RightButton);
    move(cellAt(8, 2));
    EXPECT_EQ(widget.week().count(true), 0);
}

TEST_F(TimeTableWidget, DragPaintsTheRectangleAndKeepsWhatItPainted)
{
    press(cellAt(10, 1));
    move(cellAt(3, 4));
    // The drag runs left and down, so the corners must be put in order: columns 3 to 10, rows 1 to
    // 4.
    EXPECT_EQ(widget.week().count(true), 8 * 4);
    for (int row = 1; row <= 4; ++row) {
        for (int column = 3; column <= 10; ++column)
            EXPECT_TRUE(widget.week().testBit(bit(column, row))) << column << " " << row;
    }
    move({700, 700}); // outside: ignored, the drag goes on
    move(cellAt(10, 1)); // shrinking keeps the cells painted before
    EXPECT_EQ(widget.week().count(true), 32);
    move(cellAt(11, 1)); // from the pressed cell: one more
    EXPECT_EQ(widget.week().count(true), 33);
    // A release outside the grid must still end the drag, or the next move would paint.
    release({700, 700});
    move(cellAt(40, 6));
    EXPECT_EQ(widget.week().count(true), 33);
}

TEST_F(TimeTableWidget, CtrlHeldBeforeThePressClears)
{
    widget.week().fill(true);
    key(QEvent::KeyPress);
    press(cellAt(10, 1));
    move(cellAt(3, 4));
    EXPECT_EQ(widget.week().count(false), 32);
    // Releasing Ctrl ends the drag.
    key(QEvent::KeyRelease);
    move(cellAt(20, 6));
    EXPECT_EQ(widget.week().count(false), 32);
    // Without Ctrl the next drag sets again.
    press(cellAt(3, 1));
    // The same rectangle from another corner, so exactly the 32 cleared cells are set again.
    move(cellAt(10, 4));
    EXPECT_EQ(widget.week().count(false), 0);
}

TEST_F(TimeTableWidget, CtrlPressedDuringADragDoesNotSwitchIt)
{
    press(cellAt(0, 0));
    key(QEvent::KeyPress);
    move(cellAt(1, 0));
    // A switch to clearing would have left cell (1, 0) unset.
    EXPECT_EQ(widget.week().count(true), 2);
}

TEST_F(TimeTableWidget, CtrlReachesTheWidgetOnlyWithTheFocus)
{
    QWidget window;
    auto *table = new QTimeTableWidget(&window);
    auto *other = new QLineEdit(&window);
    other->move(0, 330);
    window.show();
    window.activateWindow();
    other->setFocus();
    // With all bits set, only a press that clears can change the one checked at the end.
    table->week().fill(true);
    QKeyEvent ctrl(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
    // Without an active window there may be no focus widget; the line edit then takes the key
    // directly.
    QApplication::sendEvent(QApplication::focusWidget() ? QApplication::focusWidget() : other,
                            &ctrl);
    const QPoint at = cellAt(5, 5);
    QMouseEvent down(QEvent::MouseButtonPress, at, table->mapToGlobal(at), Qt::LeftButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(table, &down);
    EXPECT_TRUE(table->week().testBit(bit(5, 5)));
}

TEST_F(TimeTableWidget, PaintsWithoutTrouble)
{
    // Written straight into the array, with no mouse event; grab() renders the widget afresh.
    widget.week().setBit(bit(4, 2));
    const QImage image = widget.grab().toImage();
    const QPoint inside = widget.cell(4, 2).center();
    EXPECT_EQ(image.pixelColor(inside), QColor(Qt::darkGreen));
}

} // namespace

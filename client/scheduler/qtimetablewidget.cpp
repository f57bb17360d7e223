/*
 * Draws a week as a grid of quarter hours and lets the mouse set or clear cells. The constructor
 * computes the geometry once; the mouse handlers turn positions into columns and rows, and
 * paintCells writes the bits that paintEvent later draws. A press fixes the anchor of a drag,
 * while the Ctrl key handlers choose between setting and clearing.
 */
#include "client/scheduler/qtimetablewidget.h"

#include <QtCore/QDate>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>

#include <algorithm>

QTimeTableWidget::QTimeTableWidget(QWidget *parent) : QWidget(parent), m_week(CellCount)
{
    m_frame = QRect(m_margin, m_margin, QuartersPerDay * m_cellWidth, Days * m_cellHeight);
    m_cells.reserve(CellCount);
    // Rows form the outer loop so that the list position equals column + 96 * row, the index used
    // for the bits as well.
    for (int row = 0; row < Days; ++row) {
        for (int column = 0; column < QuartersPerDay; ++column)
            m_cells.append(QRect(m_margin + column * m_cellWidth, m_margin + row * m_cellHeight,
                                 m_cellWidth, m_cellHeight));
    }
    // Only the 23 inner hour boundaries are needed, as the frame draws the outer ones. Hour 1 lies
    // at x = 20 + 4 * 6 = 44.
    for (int hour = 1; hour < 24; ++hour) {
        const int x = m_margin + hour * 4 * m_cellWidth;
        m_hourLines.append(QLine(x, m_margin, x, m_margin + Days * m_cellHeight));
    }
    // Lets the widget take the focus by click or Tab; without it the Ctrl key events would not
    // arrive.
    setFocusPolicy(Qt::StrongFocus);
    resize(600, 320);
}

void QTimeTableWidget::paintCells(int column0, int row0, int column1, int row1)
{
    // Positions on the frame's right or bottom edge belong to the last cell.
    const auto clampColumn = [](int c) { return std::clamp(c, 0, QuartersPerDay - 1); };
    // With both coordinates clamped, the bit index stays within 0 to 671.
    const auto clampRow = [](int r) { return std::clamp(r, 0, Days - 1); };
    for (int row = clampRow(row0); row <= clampRow(row1); ++row) {
        for (int column = clampColumn(column0); column <= clampColumn(column1); ++column)
            m_week.setBit(column + QuartersPerDay * row, !m_erasing);
    }
}

void QTimeTableWidget::mousePressEvent(QMouseEvent *event)
{
    const QPoint position = event->position().toPoint();
    if (event->button() != Qt::LeftButton || !m_frame.contains(position))
        return;
    m_pressed = true;
    // The anchor is kept relative to the grid's corner, so dividing by the cell size gives the
    // cell. A press at (50, 70) becomes (30, 50): column 5, row 1, bit 101.
    m_pressPoint = position - QPoint(m_margin, m_margin);
    const int column = m_pressPoint.x() / m_cellWidth;
    const int row = m_pressPoint.y() / m_cellHeight;
    paintCells(column, row, column, row);
    update();
}

// Applies the current mode to the whole rectangle between the anchor and the pointer, in whichever
// direction the drag goes. Positions outside the frame are ignored without ending the drag. Cells
// covered earlier keep their new state when the rectangle shrinks.
void QTimeTableWidget::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint position = event->position().toPoint();
    if (!m_pressed || !m_frame.contains(position))
        return;
    const QPoint current = position - QPoint(m_margin, m_margin);
    paintCells(std::min(m_pressPoint.x(), current.x()) / m_cellWidth,
               std::min(m_pressPoint.y(), current.y()) / m_cellHeight,
               std::max(m_pressPoint.x(), current.x()) / m_cellWidth,
               std::max(m_pressPoint.y(), current.y()) / m_cellHeight);
    update();
}

void QTimeTableWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_pressed = false;
}

void QTimeTableWidget::keyPressEvent(QKeyEvent *event)
{
    // Ctrl pressed in the middle of a drag is ignored, so one drag does not switch from setting to
    // clearing.
    if (event->key() == Qt::Key_Control && !m_pressed)
        m_erasing = true;
}

void QTimeTableWidget::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Control) {
        m_erasing = false;
        // Ends the drag too; otherwise the next move would set the very cells that were just
        // cleared.
        m_pressed = false;
    }
}

void QTimeTableWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QColor background = palette().color(backgroundRole());
    const QColor foreground = palette().color(foregroundRole());

    // The fills come first at full opacity, so the labels and the translucent lines drawn after
    // them stay visible on top.
    for (int i = 0; i < CellCount; ++i)
        painter.fillRect(m_cells.at(i), m_week.testBit(i) ? QColor(Qt::darkGreen) : background);

    painter.setPen(foreground);
    // QLocale counts days from 1 for Monday, which matches the row order. The baseline day * 40 is
    // the middle of the row: the first row runs from 20 to 60, and its name sits at 40.
    for (int day = 1; day <= Days; ++day)
        painter.drawText(1, day * m_cellHeight, QLocale().dayName(day, QLocale::ShortFormat));
    // Labels every second hour from 2:00 to 22:00. The 2:00 line is at x = 20 + 2 * 24 = 68, so
    // the text starts 12 pixels before it.
    for (int k = 0; k < 11; ++k)
        painter.drawText(56 + 48 * k, 15, QStringLiteral("%1:00").arg(2 + 2 * k));

    painter.setOpacity(0.2);
    for (const QRect &cell : std::as_const(m_cells))
        painter.drawRect(cell);

    painter.setPen(
        QPen(QBrush(foreground, Qt::SolidPattern), 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.setOpacity(0.3);
    painter.drawLines(m_hourLines);

    painter.setOpacity(0.5);
    painter.drawRect(m_frame);
}

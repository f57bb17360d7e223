#pragma once

#include <QtCore/QBitArray>
#include <QtCore/QLine>
#include <QtCore/QList>
#include <QtCore/QPoint>
#include <QtCore/QRect>
#include <QtWidgets/QWidget>

// A week of quarter hours to paint: 7 rows (Monday first) of 96 cells, one
// bit per cell at index column + 96 * row. The left button sets cells, one by
// one or as the rectangle dragged from the pressed cell; while Ctrl is held
// (the widget needs the focus for that) the same gestures clear them. GUI
// thread only.
class QTimeTableWidget : public QWidget
{
    Q_OBJECT

public:
    static constexpr int Days = 7;
    static constexpr int QuartersPerDay = 96;
    static constexpr int CellCount = Days * QuartersPerDay;

    explicit QTimeTableWidget(QWidget *parent = nullptr);

    // Read and written bit by bit by the owner; writing does not repaint.
    QBitArray &week() { return m_week; }
    const QBitArray &week() const { return m_week; }

    QRect frame() const { return m_frame; }
    QRect cell(int column, int row) const { return m_cells.at(column + QuartersPerDay * row); }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void paintCells(int column0, int row0, int column1, int row1);

    bool m_pressed = false;
    bool m_erasing = false;
    const int m_cellWidth = 6;
    const int m_cellHeight = 40;
    const int m_margin = 20;
    QPoint m_pressPoint;
    QRect m_frame;
    QList<QRect> m_cells;
    QList<QLine> m_hourLines;
    QBitArray m_week;
};

/*
 * Computes rectangles, slide positions and resize limits from the view's size and the panel states
 * given at construction. Nothing here changes those values, so a new object is needed once the
 * view or a panel changes. Side panels take the full height, and the bottom panel fits between the
 * docked ones; a free side panel does not narrow it.
 */
#include "client/views/qmainviewpanelgeometry.h"

#include <algorithm>

int QMainViewPanelGeometry::maximumExtent(int viewExtent)
{
    // The cast drops the fraction: a view 1001 wide gives 900.9 and so 900.
    return int(0.9 * viewExtent);
}

int QMainViewPanelGeometry::panelExtent(bool hasOwn, int own, int defaultExtent, int maximum,
                                        int minimumHint)
{
    // The minimum hint is applied last and so wins over the maximum: own 300, maximum 270 and hint
    // 280 give 270 first, then 280.
    const int extent = std::min(hasOwn ? own : defaultExtent, maximum);
    return std::max(extent, minimumHint);
}

QRect QMainViewPanelGeometry::leftPanelRect() const
{
    // The hidden flag counts only for a free panel; a docked one stands at 0 whatever the flag
    // says.
    const int x = m_left.hidden && !m_left.docked ? -m_left.extent : 0;
    return QRect(x, 0, m_left.extent, m_h);
}

QRect QMainViewPanelGeometry::rightPanelRect() const
{
    const int x = m_right.hidden && !m_right.docked ? m_w : m_w - m_right.extent;
    return QRect(x, 0, m_right.extent, m_h);
}

QRect QMainViewPanelGeometry::bottomPanelRect() const
{
    const int a = bottomLeft();
    const int y = m_bottom.hidden && !m_bottom.docked ? m_h : m_h - m_bottom.extent;
    return QRect(a, y, m_w - a - bottomRight(), m_bottom.extent);
}

QRect QMainViewPanelGeometry::centralRect(bool reserveLeft, bool reserveRight,
                                          bool reserveBottom) const
{
    // In a view 1000 wide, a docked left panel of 260 gives x 260 and width 740. A free left panel
    // with its strip reserved gives x 16 and width 984 instead. A docked panel gets no strip even
    // if its flag is set, and a free one without the flag takes no room.
    int x = 0;
    int w = m_w;
    int h = m_h;
    if (m_left.docked) {
        x = m_left.extent;
        w -= m_left.extent;
    }
    if (m_right.docked)
        w -= m_right.extent;
    if (m_bottom.docked)
        h -= m_bottom.extent;
    if (reserveLeft && !m_left.docked) {
        x += ButtonWidth;
        w -= ButtonWidth;
    }
    if (reserveRight && !m_right.docked)
        w -= ButtonWidth;
    if (reserveBottom && !m_bottom.docked)
        h -= ButtonWidth;
    return QRect(x, 0, w, h);
}

QRect QMainViewPanelGeometry::leftShowStrip() const
{
    return QRect(-Margin, -Margin, EdgeWidth + Margin, m_h + 2 * Margin);
}

QRect QMainViewPanelGeometry::rightShowStrip() const
{
    return QRect(m_w - EdgeWidth, -Margin, EdgeWidth + Margin, m_h + 2 * Margin);
}

QRect QMainViewPanelGeometry::bottomShowStrip() const
{
    const int a = bottomLeft();
    return QRect(a - Margin, m_h - EdgeWidth, m_w - a - bottomRight() + 2 * Margin,
                 EdgeWidth + Margin);
}

QRect QMainViewPanelGeometry::leftKeepArea(const QRect &frame)
{
    // Moving the origin out by the margin uses up the added width, so the inner edge stays put: a
    // frame at 0 of width 260 becomes -3 with width 263, still ending at 260.
    return QRect(frame.topLeft() + QPoint(-Margin, -Margin),
                 QSize(frame.width() + Margin, frame.height() + 2 * Margin));
}

QRect QMainViewPanelGeometry::rightKeepArea(const QRect &frame)
{
    return QRect(frame.topLeft() + QPoint(0, -Margin),
                 QSize(frame.width() + Margin, frame.height() + 2 * Margin));
}

QRect QMainViewPanelGeometry::bottomKeepArea(const QRect &frame)
{
    return QRect(frame.topLeft() + QPoint(-Margin, 0),
                 QSize(frame.width() + 2 * Margin, frame.height() + Margin));
}

QRect QMainViewPanelGeometry::bottomResizeStrip() const
{
    // The strip begins one pixel outside the panel: height 800 and extent 200 give rows 599 to
    // 603.
    const int a = bottomLeft();
    return QRect(a, m_h - m_bottom.extent - 1, m_w - a - bottomRight(), ResizeStripWidth);
}

bool QMainViewPanelGeometry::acceptsLeftResize(QPoint p, int minimumWidth) const
{
    // The opposite panel's extent counts even while it is free or hidden. With a view 1000 wide
    // and a right panel of 260, x may reach 640; an x equal to the minimum width is refused.
    const int x = p.x();
    return 0.9 * m_w >= double(x) + m_right.extent && x > minimumWidth;
}

bool QMainViewPanelGeometry::acceptsRightResize(QPoint p, int minimumWidth) const
{
    const int w = m_w - p.x();
    return 0.9 * m_w >= double(w) + m_left.extent && w > minimumWidth;
}

bool QMainViewPanelGeometry::acceptsBottomResize(QPoint p, int minimumHeight) const
{
    const int h = m_h - p.y();
    return 0.9 * m_h >= double(h) && h > minimumHeight;
}

QRect QMainViewPanelGeometry::bottomBand(QPoint p) const
{
    const int a = bottomLeft();
    // The band starts 2 pixels above the pointer and bottomFromBand() adds them back, so a pointer
    // at 500 gives a band at 498 and a panel from 500.
    return QRect(a, p.y() - 2, m_w - a - bottomRight(), BandWidth);
}

QRect QMainViewPanelGeometry::bottomDragRect(QPoint p) const
{
    const int a = bottomLeft();
    return QRect(a, p.y(), m_w - a - bottomRight(), m_h - p.y());
}

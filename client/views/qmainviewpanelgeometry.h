#pragma once

#include <QtCore/QPoint>
#include <QtCore/QRect>
#include <QtCore/QSize>

// The geometry rules of a main view with its left, right and bottom side
// panels: where panels, panel buttons and the central view go, the edge
// strips that bring free panels in, the margins that keep them in, the resize
// strips and the limits of a resize. A plain value computed from the view's
// size and the panels' states; every rectangle is in the main view's
// coordinates unless told otherwise. No widget is touched.
class QMainViewPanelGeometry
{
public:
    // Depth of the edge strips that bring free panels in.
    static constexpr int EdgeWidth = 8;
    // Thickness of the panel buttons and of the strip kept for them.
    static constexpr int ButtonWidth = 16;
    // How far beyond its outer edges the pointer may go before a free panel
    // leaves, and how far beyond the view's edge an edge strip reaches.
    static constexpr int Margin = 3;
    // Thickness of the resize strips along a panel's inner edge.
    static constexpr int ResizeStripWidth = 5;
    // Thickness of the line that marks a docked panel's new edge.
    static constexpr int BandWidth = 4;
    // Sizes of a panel without a size of its own.
    static constexpr int DefaultPanelWidth = 260;
    static constexpr int DefaultPanelHeight = 200;

    struct Panel
    {
        bool hidden = true;
        bool docked = false;
        // Width of a side panel, height of the bottom panel.
        int extent = 0;
    };

    QMainViewPanelGeometry(QSize view, Panel left, Panel right, Panel bottom)
        : m_w(view.width()), m_h(view.height()), m_left(left), m_right(right), m_bottom(bottom)
    { }

    // The share of the view a panel may take: the truncation of 0.9 times
    // the view's width (height for the bottom panel).
    static int maximumExtent(int viewExtent);
    // The extent a panel takes: its own one (stored, given with its default
    // items or by a user's resize) if it has one, else the default; no more
    // than `maximum` unless its minimum size hint is larger.
    static int panelExtent(bool hasOwn, int own, int defaultExtent, int maximum, int minimumHint);

    // Left and right offsets of the bottom panel: the docked side panels.
    int bottomLeft() const { return m_left.docked ? m_left.extent : 0; }
    int bottomRight() const { return m_right.docked ? m_right.extent : 0; }

    QRect leftPanelRect() const;
    QRect rightPanelRect() const;
    QRect bottomPanelRect() const;

    QRect leftButtonRect() const { return QRect(0, 0, ButtonWidth, m_h); }
    QRect rightButtonRect() const { return QRect(m_w - ButtonWidth, 0, ButtonWidth, m_h); }
    QRect bottomButtonRect() const { return QRect(0, m_h - ButtonWidth, m_w, ButtonWidth); }

    // The central view; the flags tell which free panels keep a button strip
    // (only while automatic panels are off).
    QRect centralRect(bool reserveLeft, bool reserveRight, bool reserveBottom) const;

    // Where a panel stands in view and where it goes out of sight.
    QPoint leftShowTarget() const { return QPoint(0, 0); }
    QPoint rightShowTarget() const { return QPoint(m_w - m_right.extent, 0); }
    QPoint bottomShowTarget() const { return QPoint(bottomLeft(), m_h - m_bottom.extent); }
    QPoint leftHideTarget() const { return QPoint(-m_left.extent, 0); }
    QPoint rightHideTarget() const { return QPoint(m_w, 0); }
    QPoint bottomHideTarget() const { return QPoint(bottomLeft(), m_h); }

    // Edge strips that bring a free panel in. The left strip is as tall as
    // the right one, so both side strips reach the bottom corners.
    QRect leftShowStrip() const;
    QRect rightShowStrip() const;
    QRect bottomShowStrip() const;

    // The area around a free panel's frame (any coordinates) in which the
    // pointer keeps it in view: the frame grown by the margin on the sides
    // away from the view's centre.
    static QRect leftKeepArea(const QRect &frame);
    static QRect rightKeepArea(const QRect &frame);
    static QRect bottomKeepArea(const QRect &frame);

    // Strips along the panels' inner edges that take the resize cursor.
    QRect leftResizeStrip() const { return QRect(m_left.extent - 4, 0, ResizeStripWidth, m_h); }
    QRect rightResizeStrip() const
    {
        return QRect(m_w - m_right.extent - 1, 0, ResizeStripWidth, m_h);
    }
    QRect bottomResizeStrip() const;

    // Whether the pointer at `p` may become a panel's new inner edge: the
    // panel stays above its minimum size hint, and it and the opposite panel
    // stay within 90 % of the view.
    bool acceptsLeftResize(QPoint p, int minimumWidth) const;
    bool acceptsRightResize(QPoint p, int minimumWidth) const;
    bool acceptsBottomResize(QPoint p, int minimumHeight) const;

    // The line marking a docked panel's new edge at `p`.
    QRect leftBand(QPoint p) const { return QRect(p.x() - 2, 0, BandWidth, m_h); }
    QRect rightBand(QPoint p) const { return QRect(p.x() - 2, 0, BandWidth, m_h); }
    QRect bottomBand(QPoint p) const;
    // A free panel's geometry with its inner edge at `p`.
    QRect leftDragRect(QPoint p) const { return QRect(0, 0, p.x(), m_h); }
    QRect rightDragRect(QPoint p) const { return QRect(p.x(), 0, m_w - p.x(), m_h); }
    QRect bottomDragRect(QPoint p) const;
    // A docked panel's geometry from its band when the drag ends.
    QRect leftFromBand(const QRect &band) const { return QRect(0, 0, band.x() + 2, m_h); }
    QRect rightFromBand(const QRect &band) const
    {
        return QRect(band.x() + 2, 0, m_w - band.x() - 2, m_h);
    }
    QRect bottomFromBand(const QRect &band) const
    {
        return QRect(band.x(), band.y() + 2, band.width(), m_h - band.y() - 2);
    }

private:
    int m_w;
    int m_h;
    Panel m_left;
    Panel m_right;
    Panel m_bottom;
};

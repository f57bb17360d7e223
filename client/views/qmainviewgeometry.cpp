/*
 * Works out the header and tab view rectangles and decides from a few flags whether the header
 * slides. Each function depends only on its arguments and the constants, so calls share no state
 * and need no order.
 */
#include "client/views/qmainviewgeometry.h"

namespace QMainViewGeometry {

QRect tabViewRect(const QSize &frame, int headerHeight, bool docked)
{
    if (headerHeight < 0 || !docked)
        return QRect(QPoint(0, 0), frame);
    return QRect(0, headerHeight, frame.width(), frame.height() - headerHeight);
}

QRect headerRect(const QSize &frame, int headerHeight, bool hidden)
{
    return QRect(0, hidden ? -headerHeight : 0, frame.width(), headerHeight);
}

QRect slideInBand(const QPoint &frameTopLeft, int frameWidth)
{
    // A frame at (100, 200) that is 800 wide gives a band from (97, 197), 806 by 12: it reaches 3
    // pixels above the frame's edge and 9 below it.
    return QRect(frameTopLeft - QPoint(HeaderMargin, HeaderMargin),
                 QSize(frameWidth + 2 * HeaderMargin, SlideInBandHeight));
}

QRect keepShownRect(const QRect &headerGlobal)
{
    // The height grows by one margin only: the top moves up by 3 and the bottom edge stays.
    return QRect(headerGlobal.topLeft() - QPoint(HeaderMargin, HeaderMargin),
                 headerGlobal.size() + QSize(2 * HeaderMargin, HeaderMargin));
}

HeaderMove headerMove(bool ignored, bool docked, bool hidden, bool inBand, bool overHeader)
{
    if (ignored || docked)
        return HeaderMove::Nothing;
    if (hidden)
        return inBand ? HeaderMove::SlideIn : HeaderMove::Nothing;
    return overHeader ? HeaderMove::Nothing : HeaderMove::ScheduleHide;
}

bool shouldSlideOut(bool hidden, bool cursorInKeepShownRect)
{
    return !hidden && !cursorInKeepShownRect;
}

bool canSlideIn(bool docked, bool hidden, bool showRunning)
{
    return !docked && hidden && !showRunning;
}

bool canSlideOut(bool docked, bool hidden, bool hideRunning)
{
    return !docked && !hidden && !hideRunning;
}

} // namespace QMainViewGeometry

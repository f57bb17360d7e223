#pragma once

#include <QtCore/QPoint>
#include <QtCore/QRect>
#include <QtCore/QSize>

// Geometry and slide rules of the main view frame and its header, kept apart
// from the widgets so that they can be checked on their own. All positions
// are in the coordinates the caller names; nothing here touches a widget.
namespace QMainViewGeometry {

// Height of the frame's header.
constexpr int HeaderHeight = 52;
// Margin around the header (left, right, top) inside which the pointer keeps
// a free header shown, and around the frame's top edge for the slide-in band.
constexpr int HeaderMargin = 3;
// Height of the band along the frame's top edge that slides a hidden header in.
constexpr int SlideInBandHeight = 12;
// Time the pointer must stay away before a free header slides out, and the
// time one slide takes.
constexpr int HideDelayMs = 1000;
constexpr int SlideDurationMs = 300;

// Where the tab views go in a frame of `frame` size: below a docked header,
// under a free one (whole frame) or, before the header exists (headerHeight
// < 0), the whole frame.
QRect tabViewRect(const QSize &frame, int headerHeight, bool docked);
// Where the header goes: above the frame while hidden, at its top otherwise.
QRect headerRect(const QSize &frame, int headerHeight, bool hidden);

// The global band that slides a hidden header in: it starts at the frame's
// point (-3, -3), is 6 pixels wider than the frame and 12 pixels high.
// `frameTopLeft` is the frame's origin in global coordinates.
QRect slideInBand(const QPoint &frameTopLeft, int frameWidth);
// The global rectangle in which the cursor keeps a shown header from
// sliding out: 3 pixels more to the left, right and top of the header.
QRect keepShownRect(const QRect &headerGlobal);

// What a pointer movement does to the header.
enum class HeaderMove {
    Nothing,
    SlideIn,      // the hidden header slides in
    ScheduleHide, // the shown header is asked to hide after the delay
};

// A pointer movement seen by the frame. `ignored` covers a held button and a
// pointer over a side panel or the header itself; `inBand` says the global
// point lies in slideInBand; `overHeader` says it lies on the header.
HeaderMove headerMove(bool ignored, bool docked, bool hidden, bool inBand, bool overHeader);

// The delayed hide: true when the header should slide out now.
bool shouldSlideOut(bool hidden, bool cursorInKeepShownRect);

// The header's own animations. A docked header never moves.
bool canSlideIn(bool docked, bool hidden, bool showRunning);
bool canSlideOut(bool docked, bool hidden, bool hideRunning);

} // namespace QMainViewGeometry

#pragma once

#include "client/base/videodisplayinterface.h"

// The VideoDisplayInterfaceEx face of the display, which is also a QObject.
//
// VideoDisplayInterface::event and QObject::event share one signature, so a
// plain override would take both: the widget events the grid view hands on
// (a deferred delete of the view among them) would reach QObject::event, and
// the display's own Qt events would go to the layers. This face keeps them
// apart: the view's calls land in widgetEvent, the display's own events stay
// with QObject.
class QVideoDisplayEventFace : public VideoDisplayInterfaceEx
{
public:
    bool event(QEvent *e) final { return widgetEvent(e); }

protected:
    // The widget's event, as VideoDisplayInterface::event describes it.
    virtual bool widgetEvent(QEvent *e) = 0;
};

#pragma once

#include "client/base/videolayerinterface.h"

// The VideoLayerInterface face of a layer that is also a QObject.
//
// VideoLayerInterface::event and QObject::event share one signature, so a
// plain override would take both: the layer would then receive its own Qt
// events (timers, deferred deletes, queued calls) as widget events, and the
// widget events the display hands on would reach QObject::event. This face
// keeps them apart: the display's calls land in layerEvent, the layer's own
// events stay with QObject.
class QVideoLayerEventFace : public VideoLayerInterface
{
public:
    bool event(QEvent *e) final { return layerEvent(e); }

protected:
    // The widget's event, as VideoLayerInterface::event describes it.
    virtual bool layerEvent(QEvent *e) = 0;
};

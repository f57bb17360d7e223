#pragma once

#include "client/base/qcontextdata.h"

#include <QtCore/QObject>

class QWidget;
class KivInterface;
class GridLayoutSettingsInterface;
class VideoDisplayInterfaceEx;
class VideoLayerInterface;
class VideoRendererFactoryInterface;

// Maker of one kind of overlay layer; registered with the display factory
// under the layer's order number. Owned by the display factory.
class VideoLayerFactoryInterface
{
public:
    virtual ~VideoLayerFactoryInterface() = default;

    // A new layer for the display (GUI thread); null makes no layer.
    virtual VideoLayerInterface *createLayer(KivInterface *app, QWidget *widget,
                                             VideoDisplayInterfaceEx *display) = 0;
};

// The factory of a layer class whose constructor takes (app, widget, display).
template <class Layer>
class QVideoLayerFactoryDefault : public VideoLayerFactoryInterface
{
public:
    VideoLayerInterface *createLayer(KivInterface *app, QWidget *widget,
                                     VideoDisplayInterfaceEx *display) override
    {
        return new Layer(app, widget, display);
    }
};

// The client's video display manager: owns the video thread, the renderer
// factory and the layer factories, builds displays and holds the user's
// keep-aspect-ratio choice.
//
// The implementing object is a QObject with the signal
// `aspectRatioChanged(bool keepAspectRatio)`, emitted when the choice changes.
// Threading: GUI thread only. Lifetime: owned by the client application.
class VideoDisplayFactoryInterface
{
public:
    virtual ~VideoDisplayFactoryInterface() = default;

    // Stores the choice (written to the local settings at once) and tells
    // every display; nothing happens when it is the current value.
    virtual void setKeepAspectRatio(bool keep) = 0;
    virtual bool keepAspectRatio() = 0;
    // Takes ownership; the previous renderer factory is deleted.
    virtual void registerRendererFactory(VideoRendererFactoryInterface *factory) = 0;
    // Takes ownership; null is ignored. Layers are made in ascending order;
    // among equal numbers the factory registered last comes first.
    virtual void registerLayerFactory(int order, VideoLayerFactoryInterface *factory) = 0;
    // A display (not started) for the OpenGL widget and the layout settings;
    // null without a renderer factory. The caller starts and deletes it.
    virtual VideoDisplayInterfaceEx *createDisplay(KivInterface *app,
                                                   GridLayoutSettingsInterface *settings,
                                                   QWidget *widget,
                                                   const QContextData &context) = 0;
};

#define VideoDisplayFactoryInterface_iid "com.tesmo.Kiv.VideoDisplayFactoryInterface/1.0"
Q_DECLARE_INTERFACE(VideoDisplayFactoryInterface, VideoDisplayFactoryInterface_iid)

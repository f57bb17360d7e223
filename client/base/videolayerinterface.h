#pragma once

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPoint>
#include <QtGui/QRegion>

class QAction;
class QEvent;
class IfFrame;
class IfTaskScheduler;

// An overlay layer of a video display (background, camera pictures, texts,
// PTZ, zoom, editors, action buttons). The display owns its layers, keeps
// them in ascending order number and calls every operation but `event` in
// that order; `event` goes in descending order until a layer takes it.
//
// Threading: `event` and `actions` run on the GUI thread without the display
// lock (a layer that touches tiles locks VideoDisplayInterfaceEx::mutex()
// itself). Every other operation runs on the video thread with the display's
// recursive mutex held. GL resources are made in `start` (or later on the
// video thread) and released in `stop`.
class VideoLayerInterface
{
public:
    // The display deletes its layers on the GUI thread after `stop`.
    virtual ~VideoLayerInterface() = default;

    // The widget's event, as the widget received it (widget coordinates);
    // true means the layer took it and lower layers do not see it.
    virtual bool event(QEvent *e) = 0;
    // Context-menu entries for the tile under `pos` (-1 for none).
    virtual QList<QAction *> actions(const QPoint &pos, int tile) = 0;
    // Once per display start, after the renderer's init and first clear.
    virtual void start(IfTaskScheduler *videoScheduler) = 0;
    // Every frame delivered for the tile (pictures of format 20, status texts
    // of format 21, anything else the stream carries), after the tile's video
    // rect was fitted. Borrowed: a layer that keeps it adds a reference.
    virtual void frame(int tile, IfFrame *frame) = 0;
    // Every render tick that draws (see VideoLayerDamageInterface); the
    // renderer clips the drawing to the region being redrawn.
    virtual void paint() = 0;
    // After the tiles' pixel rects were re-synced to a new widget size.
    virtual void geometryChanged() = 0;
    // After the tile list was rebuilt and the subscriptions made, before the
    // streams' last pictures are delivered again.
    virtual void tilesChanged() = 0;
    // When the display stops; GL resources are released here.
    virtual void stop() = 0;
};

#define VideoLayerInterface_iid "com.tesmo.Kiv.VideoLayerInterface/1.0"
Q_DECLARE_INTERFACE(VideoLayerInterface, VideoLayerInterface_iid)

// The face of a layer that says what it needs redrawn, so that a render tick
// draws only what changed and a tick with nothing changed draws nothing. The
// display asks every layer before each tick's paint (video thread, display
// mutex held). A layer without this face is taken to change everything on
// every tick.
//
// Pictures and other frames delivered to a tile, tile rebuilds and geometry
// changes already make the display redraw the tile they touch; a layer
// reports the changes of its own, those its event handling makes (hover,
// drags, editing) included, with every pixel they touch, also outside the
// tile (lines that reach past it, text that runs over its edge).
class VideoLayerDamageInterface
{
public:
    virtual ~VideoLayerDamageInterface() = default;

    // Adds to `region` (widget pixels) what the layer's drawing changed since
    // its last paint. True while it animates on the frame counter: the next
    // tick draws too, and after the last animating tick the display redraws
    // the layer's last region once more, at the final value.
    virtual bool damage(QRegion *region) = 0;
};

#define VideoLayerDamageInterface_iid "com.tesmo.Kiv.VideoLayerDamageInterface/1.0"
Q_DECLARE_INTERFACE(VideoLayerDamageInterface, VideoLayerDamageInterface_iid)

// A layer whose paint replaces parts of the view whole with opaque pixels,
// whatever lies below (an optional face of a layer). The display neither
// clears those parts nor lets the layers below draw there.
class VideoLayerCoverInterface
{
public:
    virtual ~VideoLayerCoverInterface() = default;

    // What the next paint replaces whole (widget pixels), asked at a drawing
    // tick after the pictures were delivered. Nothing where unsure.
    virtual QRegion cover() = 0;
};

#define VideoLayerCoverInterface_iid "com.tesmo.Kiv.VideoLayerCoverInterface/1.0"
Q_DECLARE_INTERFACE(VideoLayerCoverInterface, VideoLayerCoverInterface_iid)

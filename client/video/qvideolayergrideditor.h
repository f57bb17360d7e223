#pragma once

#include "client/video/qvideolayereventface.h"
#include "client/video/qvideorectramp.h"

#include <QtCore/QObject>
#include <QtCore/QPoint>
#include <QtCore/QRect>

class GridLayoutSettingsInterfaceEx;
class KivInterface;
class QMouseEvent;
class QWidget;
class VideoDisplayInterfaceEx;
class VideoRendererInterface;

// Overlay layer (order 60) with which the administrator resizes the areas of
// the shown layout: the right edge, the bottom edge or the bottom-right
// corner of a tile is dragged to the nearest grid line. A green frame shows
// the new extent while the button is held; the release writes it into the
// layout settings, whose grid change makes the display rebuild its tiles.
//
// Threading: `event` runs on the GUI thread and holds the display's mutex for
// the whole call; `start` and `paint` run on the video thread under the same
// mutex. Lifetime: made by its layer factory with the display.
class QVideoLayerGridEditor : public QObject, public QVideoLayerEventFace,
      public VideoLayerDamageInterface
{
    Q_OBJECT
    Q_INTERFACES(VideoLayerInterface VideoLayerDamageInterface)

public:
    // What a press grabbed.
    enum Grip { NoGrip = 0, RightEdge = 1, BottomEdge = 2, Corner = 3 };

    QVideoLayerGridEditor(KivInterface *app, QWidget *widget, VideoDisplayInterfaceEx *display);
    ~QVideoLayerGridEditor() override;

    // The grip of `tile` under `pos` (corner first, then right edge, then
    // bottom edge), or NoGrip. Caller holds the display's mutex.
    int gripAt(int tile, const QPoint &pos);
    // The grip rectangles of a tile whose pixel rect is r.
    static QRect cornerGrip(const QRect &r);
    static QRect rightGrip(const QRect &r);
    static QRect bottomGrip(const QRect &r);

    // The area being resized (-1 when none) and its cells as edited so far.
    int editArea() const { return m_editArea; }
    QRect editCells() const { return m_editCells; }

    QList<QAction *> actions(const QPoint &pos, int tile) override;
    void start(IfTaskScheduler *videoScheduler) override;
    void frame(int tile, IfFrame *frame) override;
    void paint() override;
    void geometryChanged() override;
    void tilesChanged() override;
    void stop() override;
    // VideoLayerDamageInterface
    bool damage(QRegion *region) override;

protected:
    bool layerEvent(QEvent *e) override;

private:
    bool isAdmin() const;
    bool press(QMouseEvent *e);
    bool move(QMouseEvent *e);
    bool release();
    bool leave();
    void setGripCursor(int grip);
    void unsetGripCursor();
    // Drops the edit in progress without writing it.
    void endEdit();

    KivInterface *m_app;
    QWidget *m_widget;
    VideoRendererInterface *m_renderer;
    VideoDisplayInterfaceEx *m_display;
    GridLayoutSettingsInterfaceEx *m_settings;
    int m_grip = NoGrip;
    int m_editArea = -1;
    QRect m_editCells;
    QVideoRectRamp m_editFrame;
    QRectF m_drawnFrame; // the frame at the last damage check
};

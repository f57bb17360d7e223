#pragma once

#include "client/video/qvideolayereventface.h"
#include "client/video/qvideorectramp.h"
#include "client/video/qvideoutils.h"
#include "client/video/qvideovalueramp.h"
#include "core/app/qifptr.h"
#include "core/objects/ifvideochannel.h"

#include <QtCore/QObject>
#include <QtCore/QPoint>
#include <QtCore/QString>

#include <memory>

class KivInterface;
class QCoreCallback;
class QDropEvent;
class QMimeData;
class QMouseEvent;
class QWidget;
class VideoDisplayInterfaceEx;
class VideoRendererInterface;
class VideoRendererTextureRGBInterface;

// Overlay layer (order 25) with which the administrator puts cameras on the
// tiles of the shown layout by drag and drop. A drag of a camera id ("video."
// prefix) over the display dims it and shows the camera's live picture in the
// tile under the cursor; the drop writes the camera into the layout settings.
// Any end of the drag (a drop, on a tile or not, a leave, a cancel) takes
// the veil and the preview away.
// A tile's camera can be dragged too: dropped on another tile of the same
// layout it swaps the two areas.
//
// Drag data of a tile: text = the tile's view id, "application/x-area" = the
// tile index in decimal digits, "application/x-layout" = the shown layout's id
// (Latin-1). Other sources need carry only the text.
//
// Threading: `event` and the drag run on the GUI thread, each handler under
// the display's mutex (released around the drag's own event loop); `start`,
// `paint`, `tilesChanged`, `stop` and the preview's frames run on the video
// thread. The requested camera id is the only hand-over between them; the
// preview subscription and texture are touched on the video thread only.
class QVideoLayerChannelEditor : public QObject, public QVideoLayerEventFace,
      public VideoLayerDamageInterface
{
    Q_OBJECT
    Q_INTERFACES(VideoLayerInterface VideoLayerDamageInterface)

public:
    // Side of the preview texture and of the picture size asked for.
    static constexpr int PreviewSize = 300;

    QVideoLayerChannelEditor(KivInterface *app, QWidget *widget, VideoDisplayInterfaceEx *display);
    ~QVideoLayerChannelEditor() override;

    // The drag data of a tile (the caller owns it); null when the tile has no
    // camera. Caller holds the display's mutex.
    QMimeData *createDragData(int tile);

    // Camera id the drag hovers with (empty when none), and the one whose
    // preview is open.
    QString requestedId() const { return m_requestedId; }
    QString previewId() const { return m_previewId; }
    int previewStream() const { return m_previewStream; }
    // The preview's subscriber identity with the streams.
    int clientId() const { return m_clientId; }
    // A left press on a camera tile is pending.
    bool isPressPending() const { return !m_pressPos.isNull(); }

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
    bool press(QMouseEvent *e);
    bool move(QMouseEvent *e);
    bool release(QMouseEvent *e);
    bool dragOver(QDropEvent *e);
    bool dragLeave();
    bool drop(QDropEvent *e);
    // Whether a drag or drop may land: administrator, a camera id as text and
    // a tile under the point; gives the tile.
    bool acceptsDrop(QDropEvent *e, int *tile);
    // Runs the drag of a tile's camera; true when one ran.
    bool startTileDrag(int tile);
    // The channel registered under `id`, or null.
    QIfPtr<IfVideoChannel> findChannel(const QString &id);
    void hidePreview();

    // Video thread: opens the preview of `id` (closing another first).
    void setPreview(const QString &id);
    void closePreview();
    void onPreviewFrame(IfFrame *frame, int datum);

    QWidget *m_widget;
    std::unique_ptr<QCoreCallback> m_callbacks;
    VideoRendererInterface *m_renderer;
    VideoDisplayInterfaceEx *m_display;
    VideoRendererTextureRGBInterface *m_previewTexture = nullptr;
    QVideoRectRamp m_previewRect;
    QVideoValueRamp m_dimming;
    QIfPtr<IfVideoChannel> m_previewChannel;
    int m_previewStream = 0;
    bool m_previewSubscribed = false;
    QString m_requestedId;
    QString m_previewId;
    QVideoUtils m_utils;
    QPoint m_pressPos;
    int m_pressTile = 0;
    KivInterface *m_app;
    const int m_clientId;
    QString m_seenRequest; // the request at the last damage check
};

#pragma once

#include "client/base/inputdevicecontextinterface.h"
#include "client/video/qvideolayereventface.h"
#include "client/video/qvideovalueramp.h"

#include <QtCore/QObject>
#include <QtCore/QString>

class KivInterface;
class QCoreTask;
class QWidget;
class VideoDisplayInterfaceEx;
class VideoRendererGlInterface;
class VideoRendererTextureRGBInterface;

// Overlay layer (order 90) that announces every setting of the operator's
// input context: the context's name and a hint in large letters across the
// middle of the display, held briefly and faded out. Switching to PTZ also
// makes a PTZ camera of the shown layout the current camera, so that PTZ
// control acts at once. Switched off entirely by the client option
// "showInputContexInfo".
//
// Threading: the slot runs on the GUI thread and only posts the repaint of
// the caption; the caption is painted and drawn on the video thread. Both
// sides hold the display's mutex. Lifetime: made by its layer factory with
// the display, deleted by it.
class QVideoLayerContextInfo : public QObject, public QVideoLayerEventFace,
      public VideoLayerDamageInterface
{
    Q_OBJECT
    Q_INTERFACES(VideoLayerInterface VideoLayerDamageInterface)

public:
    // Size of the caption picture.
    static constexpr int CaptionWidth = 400;
    static constexpr int CaptionHeight = 200;

    QVideoLayerContextInfo(KivInterface *app, QWidget *widget, VideoDisplayInterfaceEx *display);
    ~QVideoLayerContextInfo() override;

    // The caption's title and hint for a context (translated; empty for
    // contexts without one).
    static QString captionTitle(int context);
    static QString captionHint(int context);

    bool isEnabled() const { return m_enabled; }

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

protected slots:
    void inputContextChanged(InputContext context);

private:
    // Paints the caption of `m_context` into the texture and restarts the
    // fade (video thread).
    void renderCaption();
    // Makes a PTZ camera of the layout current: the current camera when a
    // PTZ-capable tile shows it, else the first PTZ-capable tile's camera.
    void choosePtzCamera();

    KivInterface *m_app;
    bool m_enabled = true;
    QWidget *m_widget;
    int m_context = 0;
    QCoreTask *m_captionTask = nullptr;
    QVideoValueRamp m_captionAlpha;
    VideoRendererGlInterface *m_renderer;
    VideoDisplayInterfaceEx *m_display;
    VideoRendererTextureRGBInterface *m_captionTexture = nullptr;
    qreal m_drawnAlpha = 0; // the caption's alpha at the last damage check
};

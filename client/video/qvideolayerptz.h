#pragma once

#include "client/base/inputdevicecontextinterface.h"
#include "client/video/qvideobuttonobserver.h"
#include "client/video/qvideolayereventface.h"
#include "client/video/qvideorectramp.h"
#include "client/video/qvideovalueramp.h"
#include "core/app/qifptr.h"

#include <QtCore/QObject>
#include <QtCore/QPoint>
#include <QtCore/QRect>
#include <QtCore/QString>
#include <QtCore/QTimer>
#include <QtGui/QImage>

#include <memory>
#include <tuple>
#include <vector>

class IfCmd;
class IfVideoChannel;
class KivInterface;
class PTZManagerInterface;
class QCoreCallback;
class QMenu;
class QMouseEvent;
class QVideoButton;
class QWheelEvent;
class QWidget;
class VideoDisplayInterfaceEx;
class VideoRendererGlInterface;
class VideoRendererTextureRGBInterface;

// Overlay layer (order 40) that turns the mouse into a pan, tilt and zoom
// control of the client's current camera while the input context is PTZ:
// holding the left button on the current camera's picture moves the dome
// towards the pointer, at a speed that grows with the distance from the
// picture centre; the wheel zooms; eleven on-screen buttons in the picture's
// bottom-right corner give the eight directions, zoom in and out and the
// preset menu. It draws a PTZ mark on every PTZ-capable tile, a crosshair at
// the picture centre, a direction arrow while moving, a ring where a click
// positioned the view and a zoom mark after a wheel step.
//
// Domes that support panoramas (PTZ kind 2) also get a 480 x 120 panorama
// strip in the picture's bottom-left corner, fetched from the recorder while
// the pointer hovers there; a long press on it turns the dome to that point.
// The administrator's context menu offers to create a panorama.
//
// Every camera command goes through the client's PTZ manager, which always
// addresses the current camera; only the tile that shows it reacts.
//
// Threading: the event handlers, the slots, the timers and the panorama
// answer run on the GUI thread; start, paint and stop on the video thread.
// Both sides hold the display's mutex. Lifetime: made by its layer factory
// with the display, deleted with it.
class QVideoLayerPtz : public QObject, public QVideoLayerEventFace,
      public VideoLayerDamageInterface, public QVideoButtonObserver
{
    Q_OBJECT
    Q_INTERFACES(VideoLayerInterface VideoLayerDamageInterface)

public:
    enum ButtonId {
        Up = 0,
        Down,
        Left,
        Right,
        UpLeft,
        UpRight,
        DownLeft,
        DownRight,
        ZoomIn,
        ZoomOut,
        Presets,
        ButtonCount
    };

    // A press held this long starts a move (or positions a dome).
    static constexpr int LongPressMs = 200;
    // A wheel step zooms for this long; further steps meanwhile are ignored.
    static constexpr int WheelStepMs = 200;
    static constexpr int ButtonSide = 24;
    static constexpr int PanoramaWidth = 480;
    static constexpr int PanoramaHeight = 120;
    // The strip picture with room for its shadow.
    static constexpr int PanoramaImageWidth = PanoramaWidth + 4;
    static constexpr int PanoramaImageHeight = PanoramaHeight + 4;
    // The full picture on the 0..10000 zoom scale.
    static const QRect FullZoom;

    QVideoLayerPtz(KivInterface *app, QWidget *widget, VideoDisplayInterfaceEx *display);
    ~QVideoLayerPtz() override;

    // Pan (x) and tilt (y) of a point of a picture rectangle on the
    // -1000..1000 scale: the centre is (0, 0), left is negative, up is
    // positive. (0, 0) for an empty rectangle.
    static QPoint panTilt(const QPoint &p, const QRect &r);
    // Where the buttons go over a picture rectangle; empty on small pictures.
    static QRect buttonArea(const QRect &r);
    // Where the panorama strip goes over a picture rectangle; empty on small
    // pictures.
    static QRect panoramaRectFor(const QRect &r);
    // A button's place relative to the button area's top-left plus (4, 4).
    static QPoint buttonPlace(int id);

    // The PTZ kind of a tile's camera: 0 none, 2 dome with panorama support,
    // any other value a PTZ camera.
    int ptzKind(int tile);
    // The tile shows the current camera, and it is PTZ-capable.
    bool isCurrentTile(int tile);

    // Clears the preset menu and fills it with the recall actions of the
    // current camera's presets; false when the camera's object is not found.
    bool fillPresetMenu();
    // The filled preset menu, popped up at widget point `q`. GUI thread.
    void showPresetMenu(const QPoint &q);
    QMenu *presetMenu() const { return m_presetMenu.get(); }

    // Observable state, for the owner and for tests.
    bool isActive() const { return m_active; }
    bool isMoving() const { return m_moving; }
    int moveTile() const { return m_moveTile; }
    bool buttonsShown() const { return m_buttonsShown; }
    QVideoButton *button(int id) const;
    bool isPanoramaShown() const { return m_panoramaShown; }
    bool isPanoramaValid() const { return m_panoramaValid; }
    bool isPanoramaComplete() const { return m_panoramaComplete; }
    bool isPanoramaRequestPending() const { return !m_panoramaCommand.isNull(); }
    QString panoramaCamera() const { return m_panoramaCamera; }
    QRect panoramaRect() const { return m_panoramaRect; }
    const QImage &panoramaImage() const { return m_panoramaImage; }
    QRectF ringRect() const { return m_ringRect.value(); }

    // VideoLayerInterface
    QList<QAction *> actions(const QPoint &pos, int tile) override;
    void start(IfTaskScheduler *videoScheduler) override;
    void frame(int tile, IfFrame *frame) override;
    void paint() override;
    void geometryChanged() override;
    void tilesChanged() override;
    void stop() override;
    // VideoLayerDamageInterface
    bool damage(QRegion *region) override;

    // QVideoButtonObserver
    void pressed(QVideoButton *button) override;
    void released(QVideoButton *button) override;

protected:
    bool layerEvent(QEvent *e) override;

private slots:
    void inputContextChanged(InputContext context);
    void stopZoom();
    void panoramaCreationStarted();
    void onMouseButtonTimer();

private:
    PTZManagerInterface *ptz() const;
    bool press(QMouseEvent *e);
    bool release();
    bool move(QMouseEvent *e);
    bool wheel(QWheelEvent *e);
    void showButtons(const QRect &area);
    void hideButtons();
    void startRing(const QPoint &p);
    void paintFeedbackImages();
    void paintArrow();
    void paintCrosshair(const QPoint &c);

    // Panorama strip.
    void hoverPanorama(int tile);
    void showPanorama(const QRect &rect, int tile);
    void hidePanorama();
    void moveToPanoramaPoint(const QPoint &p);
    void drawLoadingPicture();
    void drawPanoramaAnswer(const QByteArray &data, bool finished);
    void requestPanorama(IfVideoChannel *channel);
    void dropPanoramaCommand();
    void onPanoramaResult(int datum);
    void writeOverStrip(const QString &text);

    KivInterface *m_app;
    QWidget *m_widget;
    VideoDisplayInterfaceEx *m_display;
    VideoRendererGlInterface *m_renderer;
    bool m_active = false;
    bool m_moving = false;
    bool m_wheelReady = true;
    int m_zoomDirection = 0;
    QPoint m_pressPos;
    QTimer m_pressTimer;
    std::unique_ptr<QCoreCallback> m_callbacks;
    int m_moveTile = -1;
    QPoint m_movePos;
    QPoint m_arrowPos;
    QPoint m_zoomMarkPos;
    QVideoRectRamp m_iconRect;
    QVideoValueRamp m_zoomMarkAlpha;
    QVideoRectRamp m_ringRect;
    QVideoValueRamp m_ringAlpha;
    QVideoValueRamp m_arrowAlpha;
    std::shared_ptr<VideoRendererTextureRGBInterface> m_iconTexture;
    std::shared_ptr<VideoRendererTextureRGBInterface> m_zoomInTexture;
    std::shared_ptr<VideoRendererTextureRGBInterface> m_zoomOutTexture;
    std::shared_ptr<VideoRendererTextureRGBInterface> m_ringTexture;
    std::shared_ptr<VideoRendererTextureRGBInterface> m_arrowTexture;
    QImage m_arrowImage;
    std::vector<QVideoButton *> m_buttons; // owned
    bool m_buttonsShown = false;
    std::unique_ptr<QMenu> m_presetMenu;

    // Panorama strip.
    QRect m_panoramaRect;
    QVideoValueRamp m_panoramaAlpha;
    std::shared_ptr<VideoRendererTextureRGBInterface> m_panoramaTexture;
    QImage m_panoramaImage;
    bool m_panoramaDirty = false;
    bool m_panoramaShown = false;
    bool m_panoramaComplete = false;
    bool m_panoramaValid = false;
    QString m_panoramaCamera;
    double m_panoramaOffsetX = 0;
    double m_panoramaOffsetY = 0;
    int m_panMin = 0;
    int m_panMax = 0;
    int m_tiltMin = 0;
    int m_tiltMax = 0;
    QIfPtr<IfCmd> m_panoramaCommand;
    // What the last damage check saw of the state the drawing follows.
    std::tuple<bool, bool, bool, bool, int, int, QPoint, QPoint, QRect> m_seen;
};

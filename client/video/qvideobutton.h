#pragma once

#include "client/video/qvideorectramp.h"
#include "client/video/qvideovalueramp.h"

#include <QtCore/QMutex>
#include <QtCore/QPoint>
#include <QtCore/QRect>
#include <QtCore/QSize>
#include <QtCore/QString>

class QEvent;
class QVideoButtonObserver;
class VideoRendererGlInterface;
class VideoRendererTextureRGBInterface;

// A small clickable picture drawn with OpenGL over a video display (not a
// widget). Its owner (an overlay layer) passes the widget's raw mouse events
// on, paints the face into texture() and calls paint() on every render tick.
// Opacity and drawn rectangle follow the hidden / normal / hovered / pressed
// state, animated on the display's tick clock.
//
// Threading: events, setVisible, setPos and the state flags belong to the GUI
// thread (the owner holds the display mutex while dispatching); paint, init,
// releaseTexture and destruction with a texture belong to the video thread.
// The button's own mutex guards only the two animations.
class QVideoButton
{
public:
    // State indexes of the growth and opacity tables.
    enum State { Pressed = 0, Hovered = 1, Normal = 2 };

    static constexpr qreal OpacitySpeed = 0.02; // per tick
    static constexpr qint64 RectTicks = 5;

    // Default state, no texture; init() follows later.
    QVideoButton();
    // Default state, then init(); the renderer's context must be current.
    QVideoButton(QVideoButtonObserver *observer, int id, const QSize &size, const qint64 *clock,
                 VideoRendererGlInterface *renderer);
    // Deletes the texture if there is one.
    virtual ~QVideoButton();

    QVideoButton(const QVideoButton &) = delete;
    QVideoButton &operator=(const QVideoButton &) = delete;

    // Binds the animations to `clock`, jumps to the hidden state at (pos,
    // size) and makes a texture of `size`. A texture held before is deleted.
    void init(QVideoButtonObserver *observer, int id, const QSize &size, const qint64 *clock,
              VideoRendererGlInterface *renderer);
    void releaseTexture();

    VideoRendererTextureRGBInterface *texture() const { return m_texture; }
    int id() const { return m_id; }
    QPoint pos() const { return m_pos; }
    QSize size() const { return m_size; }
    bool isVisible() const { return m_visible; }
    bool isPressed() const { return m_pressed; }
    bool isHovered() const { return m_hovered; }

    void setToolTip(const QString &text) { m_toolTip = text; }
    QString toolTip() const { return m_toolTip; }
    // Take effect at the next state change.
    void setOpacities(qreal pressed, qreal hovered, qreal normal);
    // Move at once, without animation.
    void setPos(const QPoint &pos);
    void setGeometry(const QPoint &pos, const QSize &size);
    void setVisible(bool visible);

    // Mouse press, release, double click and move in widget coordinates;
    // true when the button took the event.
    bool event(QEvent *e);
    // Draws the face with the current opacity into the current rectangle.
    void paint();

    // Retargets opacity and rectangle to the current state (after init
    // reset them, for example).
    void updateAnimations();

    // The opacity or the rectangle still moves.
    bool isAnimating() const;
    // The values paint() would use now.
    QRectF currentRect() const;
    qreal currentOpacity() const;

private:
    QRect rect() const { return QRect(m_pos, m_size); }
    void setHovered(bool hovered);
    void setPressed(bool pressed);
    State state() const;

    mutable QRecursiveMutex m_mutex;
    int m_id = 0;
    bool m_visible = false;
    bool m_pressed = false;
    bool m_hovered = false;
    QPoint m_pos;
    QSize m_size;
    QString m_toolTip;
    int m_growth[3] = {2, 0, 0};
    qreal m_opacity[3] = {1.0, 0.8, 0.4};
    QVideoValueRamp m_opacityRamp;
    QVideoRectRamp m_rectRamp;
    VideoRendererGlInterface *m_renderer = nullptr;
    VideoRendererTextureRGBInterface *m_texture = nullptr; // owned
    QVideoButtonObserver *m_observer = nullptr;
};

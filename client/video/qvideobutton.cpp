/*
 * Turns mouse events and visibility changes into flags, and the flags into targets for an opacity
 * and a rectangle animation. Each change of a flag goes on to updateAnimations(), which picks the
 * targets, and a press or release is then reported to the observer. paint() only samples the two
 * animations, so it draws whatever point they have reached. init() has to run before anything can
 * be drawn, because it supplies the clock and the texture.
 */
#include "client/video/qvideobutton.h"

#include "client/base/videorendererinterface.h"
#include "client/video/qvideobuttonobserver.h"

#include <QtCore/QMutexLocker>
#include <QtGui/QCursor>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QToolTip>

QVideoButton::QVideoButton() = default;

QVideoButton::QVideoButton(QVideoButtonObserver *observer, int id, const QSize &size,
                           const qint64 *clock, VideoRendererGlInterface *renderer)
{
    init(observer, id, size, clock, renderer);
}

QVideoButton::~QVideoButton()
{
    releaseTexture();
}

// The flags are left alone while the animations jump to the hidden look. A button that was already
// visible therefore stays transparent until the next updateAnimations(), as setVisible(true)
// returns early for it.
void QVideoButton::init(QVideoButtonObserver *observer, int id, const QSize &size,
                        const qint64 *clock, VideoRendererGlInterface *renderer)
{
    m_id = id;
    // Must precede the rectangle reset below, since rect() is built from m_pos and m_size.
    m_size = size;
    {
        QMutexLocker locker(&m_mutex);
        m_opacityRamp.setClock(clock);
        m_rectRamp.setClock(clock);
        m_rectRamp.setValue(QRectF(rect()));
        m_opacityRamp.setSpeed(OpacitySpeed);
        m_opacityRamp.setValue(0);
    }
    m_renderer = renderer;
    // A second init without releaseTexture must not leak the old face.
    releaseTexture();
    if (m_renderer)
        m_texture = m_renderer->createTextureRGB(size.width(), size.height());
    m_observer = observer;
}

void QVideoButton::releaseTexture()
{
    delete m_texture;
    m_texture = nullptr;
}

void QVideoButton::setOpacities(qreal pressed, qreal hovered, qreal normal)
{
    m_opacity[Pressed] = pressed;
    m_opacity[Hovered] = hovered;
    m_opacity[Normal] = normal;
}

void QVideoButton::setPos(const QPoint &pos)
{
    m_pos = pos;
    QMutexLocker locker(&m_mutex);
    m_rectRamp.setValue(QRectF(rect()));
}

void QVideoButton::setGeometry(const QPoint &pos, const QSize &size)
{
    m_pos = pos;
    m_size = size;
    QMutexLocker locker(&m_mutex);
    m_rectRamp.setValue(QRectF(rect()));
}

void QVideoButton::setVisible(bool visible)
{
    if (visible == m_visible)
        return;
    m_visible = visible;
    if (!visible) {
        setHovered(false);
        // A button hidden while held reports its release here, because event() ignores the later
        // mouse release once m_visible is false.
        if (m_pressed) {
            m_pressed = false;
            updateAnimations();
            if (m_observer)
                m_observer->released(this);
        }
    }
    updateAnimations();
}

bool QVideoButton::event(QEvent *e)
{
    switch (e->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(e);
        if (!m_visible || mouse->button() != Qt::LeftButton)
            return false;
        if (!rect().contains(mouse->position().toPoint()))
            return false;
        setPressed(true);
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto *mouse = static_cast<QMouseEvent *>(e);
        if (!m_visible || !m_pressed)
            return false;
        // The press ends wherever the pointer is let go, so the observer gets its release even
        // outside the button; the position decides only whether the event counts as taken.
        m_pressed = false;
        updateAnimations();
        if (m_observer)
            m_observer->released(this);
        return rect().contains(mouse->position().toPoint());
    }
    case QEvent::MouseButtonDblClick: {
        // Swallowed so that a double click on a button never reaches the
        // layers below.
        auto *mouse = static_cast<QMouseEvent *>(e);
        return m_visible && rect().contains(mouse->position().toPoint());
    }
    case QEvent::MouseMove: {
        auto *mouse = static_cast<QMouseEvent *>(e);
        if (!m_visible)
            return false;
        const bool inside = rect().contains(mouse->position().toPoint());
        setHovered(inside);
        return inside;
    }
    default:
        return false;
    }
}

void QVideoButton::paint()
{
    QRectF drawRect;
    qreal opacity = 0;
    {
        // Both values are copied under the lock, so drawing runs without holding it.
        QMutexLocker locker(&m_mutex);
        drawRect = m_rectRamp.value();
        opacity = m_opacityRamp.value();
    }
    if (opacity == 0 || drawRect.isEmpty() || !m_texture)
        return;
    m_texture->draw(drawRect, opacity);
}

QRectF QVideoButton::currentRect() const
{
    QMutexLocker locker(&m_mutex);
    return m_rectRamp.value();
}

qreal QVideoButton::currentOpacity() const
{
    QMutexLocker locker(&m_mutex);
    return m_opacityRamp.value();
}

void QVideoButton::setHovered(bool hovered)
{
    if (!m_visible)
        hovered = false;
    if (hovered == m_hovered)
        return;
    m_hovered = hovered;
    if (!m_toolTip.isEmpty()) {
        if (hovered)
            QToolTip::showText(QCursor::pos(), m_toolTip);
        else
            QToolTip::hideText();
    }
    updateAnimations();
}

void QVideoButton::setPressed(bool pressed)
{
    if (!m_visible)
        pressed = false;
    if (pressed == m_pressed)
        return;
    m_pressed = pressed;
    updateAnimations();
    if (!m_observer)
        return;
    if (pressed)
        m_observer->pressed(this);
    else
        m_observer->released(this);
}

QVideoButton::State QVideoButton::state() const
{
    // Pressed wins over hovered, so a held button keeps its pressed look when the pointer is
    // dragged off it.
    if (m_pressed)
        return Pressed;
    return m_hovered ? Hovered : Normal;
}

void QVideoButton::updateAnimations()
{
    QMutexLocker locker(&m_mutex);
    const State current = state();
    // Hiding fades towards 0 rather than cutting off, so paint() goes on drawing for a while after
    // m_visible turned false.
    m_opacityRamp.animateTo(m_visible ? m_opacity[current] : 0.0);
    QRectF target(rect());
    if (m_visible) {
        // With the default growth of 2 for Pressed, a 40x30 button at (10, 10) aims for a 44x34
        // rectangle at (8, 8), so it swells around its centre.
        const int growth = m_growth[current];
        target.adjust(-growth, -growth, growth, growth);
    }
    m_rectRamp.animateTo(target, RectTicks);
}

bool QVideoButton::isAnimating() const
{
    QMutexLocker locker(&m_mutex);
    return m_opacityRamp.isAnimating() || m_rectRamp.isAnimating();
}

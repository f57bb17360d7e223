/*
 * Presents a QAction as a button painted into a video texture. Changes to the action, the look or
 * the style are recorded under m_mutex and announced through m_notify; render(), connected through
 * a callback built on the video queue, takes a snapshot of that state and paints the face. Mouse
 * events go to the inner QVideoButton, which reports back through pressed() and released(), and
 * these queue the action. init() has to come before any painting, and release() drops the callback
 * and the texture.
 */
#include "client/video/qactionvideobutton.h"

#include "client/app/qiconmanager.h"
#include "client/app/qicontheme.h"
#include "client/base/actionmanagerinterface.h"
#include "client/base/kivinterface.h"
#include "client/video/qvideobutton.h"
#include "client/video/qvideopainter.h"
#include "core/app/qcorecallback.h"

#include <QtCore/QEvent>
#include <QtCore/QMutexLocker>
#include <QtGui/QAction>
#include <QtGui/QPainter>

namespace {

const QRect IconRect(9, 9, 46, 46);
// Opacities of the painted button when pressed, hovered and at rest.
constexpr qreal PressedOpacity = 1.0;
constexpr qreal HoveredOpacity = 1.0;
constexpr qreal NormalOpacity = 0.9;
// The card and its text per look: a white card under Light, under Dark one
// of the dark sheet's button grey, so that the look's icons stand out on it.
const QColor LightCard(Qt::white);
const QColor LightText(Qt::black);
const QColor DarkCard(0x3a, 0x3a, 0x3a);
const QColor DarkText(0xee, 0xee, 0xee);

} // namespace

// Without an application, an action manager or a created action, m_action stays null. The other
// methods check for that, and the button then has no text and does nothing when pressed.
QActionVideoButton::QActionVideoButton(KivInterface *app, const QString &name, QObject *parent)
    : QObject(parent),
      m_app(app),
      m_videoButton(std::make_unique<QVideoButton>()),
      m_name(name),
      m_image(FaceSide, FaceSide, QImage::Format_ARGB32)
{
    // A new QImage has undefined pixels, so it is cleared in case it is shown before the first
    // icon is painted.
    m_image.fill(Qt::transparent);
    if (ActionManagerInterface *actions = app ? app->actions() : nullptr)
        m_action = actions->createAction(this, name, QContextData());
    m_videoButton->setToolTip(m_action ? m_action->text() : QString());
    m_videoButton->setOpacities(PressedOpacity, HoveredOpacity, NormalOpacity);
    if (m_action) {
        connect(m_action, &QAction::changed, this, &QActionVideoButton::onChanged);
        m_icon = m_action->icon();
    }
    m_dirty = true;
    // The face is painted once per change: again for each change of look.
    kivFollowLook(this, QStringLiteral("face"), [this] { onChanged(); });
}

QActionVideoButton::~QActionVideoButton()
{
    // Detach the repaint before the notifier and the face go.
    m_callbacks.reset();
}

// The getters lock because they read state that other methods change under the same mutex, and
// they return copies that stay valid after the lock is gone.
QIcon QActionVideoButton::icon() const
{
    QMutexLocker locker(&m_mutex);
    return m_icon;
}

QString QActionVideoButton::text() const
{
    QMutexLocker locker(&m_mutex);
    return m_text;
}

int QActionVideoButton::style() const
{
    QMutexLocker locker(&m_mutex);
    return m_style;
}

QSize QActionVideoButton::faceSize() const
{
    QMutexLocker locker(&m_mutex);
    return m_faceSize;
}

// Takes over the action's text and icon and the current look, then paints the icon into m_image.
// QIcon works with pixmaps, which belong to the GUI thread, so render() is handed plain image
// pixels instead of the icon.
void QActionVideoButton::onChanged()
{
    {
        QMutexLocker locker(&m_mutex);
        m_text = m_action ? m_action->text() : QString();
        m_icon = m_action ? m_action->icon() : QIcon();
        m_dark = QIconTheme::isDarkLook();
        m_videoButton->setToolTip(m_text);
        // The icon is drawn over the image with transparency, so the old one would show through if
        // it were not cleared first.
        m_image.fill(Qt::transparent);
        QPainter painter(&m_image);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing
                               | QPainter::SmoothPixmapTransform);
        m_icon.paint(&painter, IconRect, Qt::AlignCenter, QIcon::Normal, QIcon::Off);
    }
    // Sent after the lock is released, because render() takes the same mutex.
    m_notify.notify();
}

// The style selects the content and also the width of the face, so a change marks the texture as
// dirty and has it made again. Setting the same style again costs nothing.
void QActionVideoButton::setStyle(int style)
{
    bool repaint = false;
    {
        QMutexLocker locker(&m_mutex);
        if (style == m_style)
            return;
        m_style = style;
        m_dirty = true;
        // Before init() there is nothing to paint on; the dirty mark is enough, as init() renders
        // by itself.
        repaint = m_initialized;
    }
    if (repaint)
        m_notify.notify();
}

void QActionVideoButton::setGeometry(const QPoint &pos, const QSize &cellSize)
{
    {
        QMutexLocker locker(&m_mutex);
        m_pos = pos;
        m_cellSize = cellSize;
    }
    placeButton();
}

// Widens the button to style + 1 cells: with cells of 80 by 60 and style 2 it covers 240 by 60.
// The values are copied under the lock and passed on after it is released.
void QActionVideoButton::placeButton()
{
    QPoint pos;
    QSize size;
    {
        QMutexLocker locker(&m_mutex);
        pos = m_pos;
        size = QSize(m_cellSize.width() * (m_style + 1), m_cellSize.height());
    }
    m_videoButton->setGeometry(pos, size);
}

void QActionVideoButton::init(IfTaskScheduler *videoQueue, const qint64 *clock,
                              VideoRendererGlInterface *renderer)
{
    {
        QMutexLocker locker(&m_mutex);
        m_initialized = true;
        // A texture made again needs the face size again.
        m_dirty = true;
    }
    // Both are stored before the first render(), which needs them to make the texture at the right
    // size.
    m_renderer = renderer;
    m_clock = clock;
    m_videoButton->init(this, 0, QSize(FaceSide, FaceSide), clock, renderer);
    m_callbacks = std::make_unique<QCoreCallback>(videoQueue);
    m_callbacks->connect(&m_notify, this, &QActionVideoButton::render);
    // Paints the first face directly, since changes announced before the callback was connected
    // were not rendered. Because m_dirty is set, this also replaces the square texture made above
    // with one of the style's width.
    render();
}

// Copies the shared state under the lock and paints without it, so the setters do not wait for the
// drawing. The texture is made again only when the style or the initialisation asked for it; a new
// text or icon repaints the existing one.
void QActionVideoButton::render()
{
    int style = 0;
    bool dirty = false;
    bool dark = false;
    QImage image;
    QString text;
    {
        QMutexLocker locker(&m_mutex);
        style = m_style;
        dark = m_dark;
        // A deep copy, so that a later onChanged() painting into m_image does not touch the pixels
        // used here.
        image = m_image.copy();
        text = m_text;
        dirty = m_dirty;
        if (dirty) {
            // Cleared in the same locked section that reads the style. A setStyle() that comes
            // later sets it again and notifies, so its change is not lost.
            m_dirty = false;
            m_faceSize = QSize((style + 1) * FaceSide, FaceSide);
        }
    }
    const QSize face((style + 1) * FaceSide, FaceSide);
    if (dirty) {
        // The old texture has the old width and must go before init() makes one for the new face.
        // The geometry is then applied again from the stored cell size.
        m_videoButton->releaseTexture();
        m_videoButton->init(this, 0, face, m_clock, m_renderer);
        placeButton();
    }
    // Without a texture there is no surface to paint on.
    if (!m_videoButton->texture())
        return;

    QVideoPainter painter(m_videoButton->texture());
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing
                           | QPainter::SmoothPixmapTransform);
    painter.fill(Qt::transparent);
    QFont font;
    font.setPixelSize(16);
    painter.setFont(font);
    painter.setPen(Qt::NoPen);
    const QRect faceRect(QPoint(0, 0), face);
    // The soft shadow, then the card over it.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    // In Source mode each smaller rectangle replaces the one below instead of blending with it, so
    // the alpha steps from 8 to 16 to 32 towards the card and does not add up.
    painter.setBrush(QColor(0, 0, 0, 8));
    painter.drawRoundedRect(faceRect.adjusted(1, 1, -1, -1), 12, 12, Qt::AbsoluteSize);
    painter.setBrush(QColor(0, 0, 0, 16));
    painter.drawRoundedRect(faceRect.adjusted(2, 2, -2, -2), 11, 11, Qt::AbsoluteSize);
    painter.setBrush(QColor(0, 0, 0, 32));
    painter.drawRoundedRect(faceRect.adjusted(3, 3, -3, -3), 10, 10, Qt::AbsoluteSize);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setBrush(dark ? DarkCard : LightCard);
    painter.drawRoundedRect(faceRect.adjusted(4, 4, -4, -4), 9, 9, Qt::AbsoluteSize);
    painter.setPen(dark ? DarkText : LightText);
    // Style 0 shows the icon alone on one square, style 1 the text alone across two, and the
    // others the icon on the first square with the text beside it.
    switch (style) {
    case 0:
        painter.drawImage(QRect(0, 0, FaceSide, FaceSide), image);
        break;
    case 1:
        painter.drawText(faceRect.adjusted(0, 0, -9, 0), Qt::AlignCenter | Qt::TextWordWrap, text);
        break;
    default:
        painter.drawImage(QRect(0, 0, FaceSide, FaceSide), image);
        painter.drawText(faceRect.adjusted(FaceSide, 0, -9, 0),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, text);
        break;
    }
    // A button made again (a new face size) starts hidden at opacity 0:
    // back to its current state.
    m_videoButton->updateAnimations();
    painter.endTexture();
    m_repainted = true;
}

// The callback goes first, so that no later notification leads to a render() on a texture that is
// being released.
void QActionVideoButton::release()
{
    m_callbacks.reset();
    m_videoButton->releaseTexture();
}

// Forwards only mouse events to the inner button and leaves the rest to QObject.
bool QActionVideoButton::event(QEvent *e)
{
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        return m_videoButton->event(e);
    default:
        return QObject::event(e);
    }
}

// A checkable action is toggled here and once more in released(), so it is switched only while the
// button is held down. Other actions are triggered once, on the press. The queued call has the
// action as its receiver, so Qt drops it if the action is deleted first.
void QActionVideoButton::pressed(QVideoButton *)
{
    if (!m_action)
        return;
    // Run after the display has finished with the mouse event: an action may
    // replace the shown layout, and with it the display and this button.
    if (m_action->isCheckable())
        QMetaObject::invokeMethod(m_action, &QAction::toggle, Qt::QueuedConnection);
    else
        QMetaObject::invokeMethod(m_action, &QAction::trigger, Qt::QueuedConnection);
}

void QActionVideoButton::released(QVideoButton *)
{
    // Undoes the toggle made by the press; an action that is not checkable has already been
    // triggered and needs nothing here.
    if (m_action && m_action->isCheckable())
        QMetaObject::invokeMethod(m_action, &QAction::toggle, Qt::QueuedConnection);
}

/*
 * Turns mouse input over a camera picture into pan, tilt, zoom and preset commands, and draws the
 * marks that answer it. Handlers on the GUI thread take the display's mutex, call the PTZ manager
 * and leave their state in members, which damage and paint read on the video thread. Tiles whose
 * ptzKind is 2 are sent to a position and offer a panorama strip fetched by an asynchronous
 * command; the other kinds move at a speed until the button is released. Buttons and textures
 * exist from start to stop, so the code in between has to cope with null ones.
 */
#include "client/video/qvideolayerptz.h"

#include "client/app/kivcore.h"
#include "client/base/actionmanagerinterface.h"
#include "client/base/adminmanagerinterface.h"
#include "client/base/cmdlineinterface.h"
#include "client/base/currentiteminterface.h"
#include "client/base/gridlayoutsettingsinterface.h"
#include "client/base/kivinterface.h"
#include "client/base/ptzmanagerinterface.h"
#include "client/base/videodisplayinterface.h"
#include "client/base/videorendererinterface.h"
#include "client/video/qcreateptzpanoramaaction.h"
#include "client/video/qstopcreatingptzpanoramaaction.h"
#include "client/video/qvideobutton.h"
#include "client/video/qvideopainter.h"
#include "core/app/ifapp.h"
#include "core/app/ifiomanager.h"
#include "core/app/ifobjectmanager.h"
#include "core/app/qcorecallback.h"
#include "core/messaging/ifmsg.h"
#include "core/objects/ifvideochannel.h"
#include "messages/qtarnmessages.h"

#include <QtCore/QMutexLocker>
#include <QtCore/QRecursiveMutex>
#include <QtGui/QMouseEvent>
#include <QtGui/QTransform>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QMenu>
#include <QtWidgets/QWidget>

#include <algorithm>
#include <cmath>

// The zoom value of a tile that shows its whole picture. A null zoom counts as the same thing, so
// onMouseButtonTimer tests for both before it resets a tile.
const QRect QVideoLayerPtz::FullZoom(0, 0, 10000, 10000);

namespace {

constexpr int FeedbackSide = 32;
constexpr int ButtonAreaWidth = 95;
constexpr int ButtonAreaHeight = 125;
// Ticks of the PTZ marks' pop-up and of the click ring.
constexpr qint64 IconPopTicks = 15;
constexpr qint64 RingTicks = 15;
constexpr qreal SlowFadeSpeed = 0.05;
// The fade starts far above the visible maximum to hold the mark for a while: paint caps the value
// at 0.4, so the mark keeps that opacity while the value falls from 4.0 to 0.4, and only then
// fades out.
constexpr qreal ZoomMarkStart = 4.0;
constexpr qreal ZoomMarkMaxOpacity = 0.4;
constexpr qreal IdleMarkOpacity = 0.4;
constexpr qreal ActiveMarkOpacity = 0.8;
constexpr int DefaultPresetCount = 10;

const QColor ButtonPen(96, 96, 96);
const QColor CrossShadow(0, 0, 0, 64);

// Indexed by button id, so the order has to match ButtonPlaces and the ids handled in pressed. The
// null entry has no picture; paintFeedbackImages writes a letter on that button instead.
const char *const ButtonPictures[QVideoLayerPtz::ButtonCount] = {
    "icons:up.png",        "icons:down.png",      "icons:left.png",      "icons:right.png",
    "icons:up_left.png",   "icons:up_right.png",  "icons:down_left.png", "icons:down_right.png",
    "icons:zoom_in.png",   "icons:zoom_out.png",  nullptr};

// Offsets by button id from a point 4 pixels inside the button area. The eight directions form a 3
// by 3 grid with a step of 28 and an empty middle; the row at y = 88 holds zoom in, presets and
// zoom out.
const QPoint ButtonPlaces[QVideoLayerPtz::ButtonCount] = {
    {28, 0},  {28, 56}, {0, 28},  {56, 28}, {0, 0},  {56, 0},
    {0, 56},  {56, 56}, {0, 88},  {56, 88}, {28, 88}};

// The axis value of an offset within an extent, on the -1000..1000 scale.
int axisValue(int offset, int extent)
{
    // An empty picture rect gives 0, which means no movement, instead of a division by zero.
    if (extent <= 0)
        return 0;
    const double v = double(offset) / extent * 2000;
    // Half an extent already gives 1000, so a pointer dragged beyond the picture stays at full
    // deflection.
    return std::clamp(int(v), -1000, 1000);
}

QPen framePen(const QColor &color, int width)
{
    QPen pen(color, width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    return pen;
}

} // namespace

QVideoLayerPtz::QVideoLayerPtz(KivInterface *app, QWidget *widget,
                               VideoDisplayInterfaceEx *display)
    : m_app(app),
      m_widget(widget),
      m_display(display),
      m_renderer(display ? display->renderer() : nullptr),
      m_callbacks(std::make_unique<QCoreCallback>(app ? app->guiThread() : nullptr)),
      m_buttons(ButtonCount, nullptr),
      m_presetMenu(std::make_unique<QMenu>())
{
    m_pressTimer.setSingleShot(true);
    m_pressTimer.setInterval(LongPressMs);
    connect(&m_pressTimer, &QTimer::timeout, this, &QVideoLayerPtz::onMouseButtonTimer);
    InputDeviceContextInterface *input = app ? app->input() : nullptr;
    // Emitted on every setting of the context, changed or not.
    if (auto *object = dynamic_cast<QObject *>(input))
        connect(object, SIGNAL(setContextInvoked(InputContext)), this,
                SLOT(inputContextChanged(InputContext)));
    // The signal reports only settings made from now on, so the context already in force has to be
    // read here.
    m_active = input && input->context() == InputContext::Ptz;
    m_zoomMarkAlpha.setSpeed(SlowFadeSpeed);
    m_ringAlpha.setSpeed(SlowFadeSpeed);
    m_panoramaAlpha.setSpeed(SlowFadeSpeed);
}

QVideoLayerPtz::~QVideoLayerPtz()
{
    // No answer may reach a layer that is gone.
    dropPanoramaCommand();
    // Must come after dropPanoramaCommand, which still needs m_callbacks to disconnect the
    // command.
    m_callbacks.reset();
    // Normally stop has deleted them on the video thread.
    for (QVideoButton *&button : m_buttons) {
        delete button;
        button = nullptr;
    }
}

// Measures from the centre of r, with right and up positive. In a picture 640 wide that starts at
// x = 100, a pointer at x = 580 is 580 - 320 - 100 = 160 right of the centre, and 160 / 640 * 2000
// gives a pan of 500.
QPoint QVideoLayerPtz::panTilt(const QPoint &p, const QRect &r)
{
    const int pan = axisValue(p.x() - r.width() / 2 - r.x(), r.width());
    const int tilt = axisValue(r.height() / 2 + r.y() - p.y(), r.height());
    return QPoint(pan, tilt);
}

// The area in the bottom right corner that opens the buttons. The integer divisions make 288 by
// 252 the smallest picture that gets one: 288 / 3 = 96 exceeds 95 and 252 / 2 = 126 exceeds 125.
// Below that the result is an empty rect, which contains no point, so hovering never opens the
// buttons.
QRect QVideoLayerPtz::buttonArea(const QRect &r)
{
    if (!(ButtonAreaHeight < r.height() / 2 && ButtonAreaWidth < r.width() / 3))
        return {};
    return QRect(r.right() - ButtonAreaWidth, r.bottom() - ButtonAreaHeight, ButtonAreaWidth,
                 ButtonAreaHeight);
}

// The strip sits 10 pixels in from the left and bottom edges, on the opposite side from the
// buttons. A picture too small for it yields an empty rect, which no pointer position can hit.
QRect QVideoLayerPtz::panoramaRectFor(const QRect &r)
{
    if (!(PanoramaHeight < r.height() / 2 && PanoramaWidth + 110 < r.width()))
        return {};
    return QRect(r.left() + 10, r.bottom() - PanoramaHeight - 10, PanoramaWidth, PanoramaHeight);
}

QPoint QVideoLayerPtz::buttonPlace(int id)
{
    return id >= 0 && id < ButtonCount ? ButtonPlaces[id] : QPoint();
}

QVideoButton *QVideoLayerPtz::button(int id) const
{
    return id >= 0 && id < int(m_buttons.size()) ? m_buttons[size_t(id)] : nullptr;
}

PTZManagerInterface *QVideoLayerPtz::ptz() const
{
    return m_app ? m_app->ptz() : nullptr;
}

// Returns the channel's stateValid() value as the kind of PTZ control: 0 means none, also for tile
// -1 or a tile without a channel, and 2 selects absolute positioning and the panorama strip.
// Callers treat any other value as movement by speed.
int QVideoLayerPtz::ptzKind(int tile)
{
    if (tile == -1)
        return 0;
    QIfPtr<IfVideoChannel> channel;
    if (!m_display->channel(tile, channel.put()) || !channel)
        return 0;
    return channel->stateValid();
}

// The PTZ manager is called without naming a tile, so presses and hovering count only on a tile
// that shows the current item's channel.
bool QVideoLayerPtz::isCurrentTile(int tile)
{
    if (ptzKind(tile) == 0)
        return false;
    CurrentItemInterface *current = m_app ? m_app->current() : nullptr;
    return current && m_display->tileView(tile) == current->videoChannel();
}

// ---------------------------------------------------------------------------
// Events (GUI thread)

bool QVideoLayerPtz::layerEvent(QEvent *e)
{
    QMutexLocker locker(m_display->mutex());
    // The buttons lie over the picture and so see each event first. What one of them takes never
    // starts a long press on the picture below.
    for (QVideoButton *button : m_buttons) {
        if (button && button->event(e))
            return true;
    }
    if (!m_active)
        return false;
    switch (e->type()) {
    case QEvent::MouseButtonPress:
        return press(static_cast<QMouseEvent *>(e));
    case QEvent::MouseButtonRelease:
        return release();
    case QEvent::MouseButtonDblClick:
        // The second press of a double click must not turn into a long press. The event itself is
        // not taken.
        m_pressTimer.stop();
        return false;
    case QEvent::MouseMove:
        return move(static_cast<QMouseEvent *>(e));
    case QEvent::Wheel:
        return wheel(static_cast<QWheelEvent *>(e));
    default:
        return false;
    }
}

// Only arms the timer; no command is sent until onMouseButtonTimer fires. Taking the event here
// does not mean that a move will follow.
bool QVideoLayerPtz::press(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton)
        return false;
    const QPoint pos = e->position().toPoint();
    if (!isCurrentTile(m_display->tileAt(pos)))
        return false;
    m_pressPos = pos;
    m_pressTimer.start(LongPressMs);
    return true;
}

void QVideoLayerPtz::onMouseButtonTimer()
{
    QMutexLocker locker(m_display->mutex());
    // The tile is looked up again from the stored press position, because the layout or the
    // current item may have changed while the timer ran.
    const int tile = m_display->tileAt(m_pressPos);
    if (!isCurrentTile(tile))
        return;
    // The first long press on a digitally zoomed tile only removes the zoom.
    if (GridLayoutSettingsInterface *settings = m_display->gridLayoutSettings()) {
        const QRect zoom = settings->zoom(tile);
        if (!zoom.isNull() && zoom != FullZoom) {
            settings->setZoom(tile, FullZoom);
            return;
        }
    }
    PTZManagerInterface *manager = ptz();
    if (!manager)
        return;
    const QPoint pt = panTilt(m_pressPos, m_display->videoRect(tile));
    if (ptzKind(tile) == 2) {
        if (m_panoramaValid && m_panoramaRect.contains(m_pressPos)) {
            moveToPanoramaPoint(m_pressPos);
        } else {
            // A single move to a position rather than a speed: the clicked point is passed
            // relative to the picture centre, with the vertical sign reversed. The ring confirms
            // the click, since no arrow appears.
            manager->setViewPos(pt.x(), -pt.y());
            startRing(m_pressPos);
        }
        // Nothing is left running for this kind, so release must not send a stop that could cut
        // the positioning short.
        m_moving = false;
        return;
    }
    // From here on the pointer steers the camera: move sends a new speed for each mouse move until
    // release sends zero.
    m_movePos = m_pressPos;
    m_moveTile = tile;
    m_arrowAlpha.animateTo(1.0);
    m_moving = true;
    manager->move(pt.x(), pt.y());
}

// The ring grows from a point to its full size around p while it fades. For p = (100, 100) it ends
// as a 32 by 32 square whose corner is at (84, 84).
void QVideoLayerPtz::startRing(const QPoint &p)
{
    m_ringRect.animate(QRectF(p, QSizeF(0, 0)),
                       QRectF(p - QPoint(FeedbackSide / 2, FeedbackSide / 2),
                              QSizeF(FeedbackSide, FeedbackSide)),
                       RingTicks);
    m_ringAlpha.animate(0.8, 0);
}

// Ends the long press whether or not it has fired. After a running move it stops all axes and the
// zoom; the state is cleared even when there is no manager to tell.
bool QVideoLayerPtz::release()
{
    m_pressTimer.stop();
    // A press released before the timer fired commands nothing.
    if (!m_moving)
        return false;
    m_arrowAlpha.animateTo(0);
    m_movePos = QPoint();
    m_moveTile = -1;
    m_moving = false;
    if (PTZManagerInterface *manager = ptz()) {
        manager->move(0, 0);
        manager->zoom(0);
    }
    return true;
}

// Does one of two jobs: during a move it converts the pointer position into a new speed and takes
// the event, otherwise it decides from the hover position which of the strip and the buttons is
// shown.
bool QVideoLayerPtz::move(QMouseEvent *e)
{
    const QPoint p = e->position().toPoint();
    const int tile = m_display->tileAt(p);
    if (m_moving) {
        QRect r = m_display->videoRect(tile);
        // Over a gap or outside the widget the pointer is beyond the picture
        // of the running move: measure it against that picture, clamped.
        if (r.isEmpty())
            r = m_display->videoRect(m_moveTile);
        const QPoint pt = panTilt(p, r);
        if (PTZManagerInterface *manager = ptz())
            manager->move(pt.x(), pt.y());
        m_movePos = p;
        return true;
    }
    if (!isCurrentTile(tile)) {
        hideButtons();
        return false;
    }
    const QRect r = m_display->videoRect(tile);
    const QRect area = buttonArea(r);
    const QRect strip = panoramaRectFor(r);
    // The strip is tested first and excludes the buttons, so the two are never opened by the same
    // pointer position.
    if (ptzKind(tile) == 2 && strip.contains(p)) {
        hoverPanorama(tile);
        hideButtons();
    } else {
        if (area.contains(p))
            showButtons(area);
        else
            hideButtons();
        hidePanorama();
    }
    // Hovering never takes the event.
    return false;
}

bool QVideoLayerPtz::wheel(QWheelEvent *e)
{
    PTZManagerInterface *manager = ptz();
    if (!m_wheelReady || !manager || !manager->isPTZ())
        return false;
    // Lets one wheel step run at a time. Steps that arrive before stopZoom has run are not taken,
    // so a fast wheel does not pile up zoom commands.
    m_wheelReady = false;
    const QPoint delta = e->angleDelta();
    // A horizontal wheel reports its turn in x only, so x decides when y is zero.
    const bool in = (delta.y() != 0 ? delta.y() : delta.x()) > 0;
    const int s = manager->speed();
    manager->zoom(in ? s : -s);
    m_zoomMarkPos = e->position().toPoint() + QPoint(8, 8);
    m_zoomMarkAlpha.animate(ZoomMarkStart, 0);
    m_zoomDirection = in ? 1 : -1;
    // The zoom is a speed, not a distance: it runs until the timer stops it. With this object as
    // the context, the timer does not call a layer that has been destroyed.
    QTimer::singleShot(WheelStepMs, this, &QVideoLayerPtz::stopZoom);
    return true;
}

void QVideoLayerPtz::stopZoom()
{
    QMutexLocker locker(m_display->mutex());
    if (PTZManagerInterface *manager = ptz())
        manager->zoom(0);
    // Set even without a manager; otherwise the wheel would stay locked for good once the manager
    // had gone.
    m_wheelReady = true;
}

// Places every button before it shows the first one. Positions are set only on the change from
// hidden to shown, so after a layout change the buttons have to be hidden first, as tilesChanged
// does.
void QVideoLayerPtz::showButtons(const QRect &area)
{
    if (m_buttonsShown)
        return;
    m_buttonsShown = true;
    const QPoint origin = area.topLeft() + QPoint(4, 4);
    for (QVideoButton *button : m_buttons) {
        if (button)
            button->setPos(origin + buttonPlace(button->id()));
    }
    for (QVideoButton *button : m_buttons) {
        if (button)
            button->setVisible(true);
    }
}

void QVideoLayerPtz::hideButtons()
{
    if (!m_buttonsShown)
        return;
    m_buttonsShown = false;
    for (QVideoButton *button : m_buttons) {
        if (button)
            button->setVisible(false);
    }
}

// Starts a movement at the manager's current speed, with right and up positive as in panTilt. It
// goes on until released sends the stop; only the preset button opens a menu instead.
void QVideoLayerPtz::pressed(QVideoButton *button)
{
    PTZManagerInterface *manager = ptz();
    if (!button || !manager)
        return;
    const int s = manager->speed();
    switch (button->id()) {
    case Up:
        manager->moveTilt(s);
        break;
    case Down:
        manager->moveTilt(-s);
        break;
    case Left:
        manager->movePan(-s);
        break;
    case Right:
        manager->movePan(s);
        break;
    case UpLeft:
        manager->move(-s, s);
        break;
    case UpRight:
        manager->move(s, s);
        break;
    case DownLeft:
        manager->move(-s, -s);
        break;
    case DownRight:
        manager->move(s, -s);
        break;
    case ZoomIn:
        manager->zoom(s);
        break;
    case ZoomOut:
        manager->zoom(-s);
        break;
    case Presets:
        showPresetMenu(button->pos() + QPoint(12, 12));
        break;
    default:
        break;
    }
}

// Stops movement and zoom alike without asking which button it was.
void QVideoLayerPtz::released(QVideoButton *)
{
    if (PTZManagerInterface *manager = ptz()) {
        manager->move(0, 0);
        manager->zoom(0);
    }
}

// The position is in widget coordinates, while popup() wants global ones. popup() returns at once,
// where exec() would hold up the caller until the menu closes.
void QVideoLayerPtz::showPresetMenu(const QPoint &q)
{
    if (fillPresetMenu())
        m_presetMenu->popup(m_widget ? m_widget->mapToGlobal(q) : q);
}

// Rebuilds the menu on each opening, so it follows the current item and its present preset names.
// Returns false, with the menu left empty, when the current item is not a video channel.
bool QVideoLayerPtz::fillPresetMenu()
{
    m_presetMenu->clear();
    CurrentItemInterface *current = m_app ? m_app->current() : nullptr;
    const auto channel = current ? findObject<IfVideoChannel>(m_app, current->videoChannel())
                                 : QIfPtr<IfVideoChannel>();
    if (!channel)
        return false;

    QList<int> numbers = channel->presetNames().keys();
    // A camera that names no presets still gets a numbered list. With a count of 10 the actions
    // are PtzPreset.recall.0 to PtzPreset.recall.9.
    if (numbers.isEmpty()) {
        CmdLineInterface *options = m_app->cmdLine();
        const int count = options ? options->value(QStringLiteral("presets"), DefaultPresetCount)
                                        .toInt()
                                  : DefaultPresetCount;
        for (int n = 0; n < count; ++n)
            numbers.append(n);
    }
    if (ActionManagerInterface *actions = m_app->actions()) {
        for (int n : std::as_const(numbers)) {
            const QString name = QStringLiteral("PtzPreset.recall.%1").arg(n);
            if (QAction *action = actions->createAction(m_presetMenu.get(), name, QContextData()))
                m_presetMenu->addAction(action);
        }
    }
    return true;
}

// Runs on every setting of the context, so choosing PTZ again replays the pop-up of the marks. Any
// other context closes the strip and the buttons, because layerEvent then no longer handles the
// hovering that would hide them.
void QVideoLayerPtz::inputContextChanged(InputContext context)
{
    QMutexLocker locker(m_display->mutex());
    if (context == InputContext::Ptz) {
        m_active = true;
        // The PTZ marks pop up and settle.
        m_iconRect.animate(QRectF(0, 0, FeedbackSide, FeedbackSide), QRectF(0, 0, 16, 16),
                           IconPopTicks);
        return;
    }
    m_active = false;
    hidePanorama();
    hideButtons();
}

// Offers the panorama actions only to a logged-in administrator, in PTZ mode, on a tile of kind 2.
// The actions are made without a parent and nothing here deletes them, so they are the caller's to
// dispose of.
QList<QAction *> QVideoLayerPtz::actions(const QPoint &, int tile)
{
    QMutexLocker locker(m_display->mutex());
    AdminManagerInterface *admin = m_app ? m_app->admin() : nullptr;
    if (!admin || !admin->isLoggedIn() || !m_active || ptzKind(tile) != 2)
        return {};
    const QString object = m_display->tileView(tile);
    auto *create = new QCreatePtzPanoramaAction(m_app, object, nullptr);
    connect(create, &QCreatePtzPanoramaAction::panoramaCreationStarted, this,
            &QVideoLayerPtz::panoramaCreationStarted);
    auto *stopCreating = new QStopCreatingPtzPanoramaAction(m_app, object, nullptr);
    return {create, stopCreating};
}

// ---------------------------------------------------------------------------
// Video thread

void QVideoLayerPtz::start(IfTaskScheduler *)
{
    // All animations run on the display's frame counter. They need this clock before paint or
    // damage asks for their values.
    const qint64 *clock = m_display->frameCounter();
    m_iconRect.setClock(clock);
    m_zoomMarkAlpha.setClock(clock);
    m_ringRect.setClock(clock);
    m_ringAlpha.setClock(clock);
    m_arrowAlpha.setClock(clock);
    m_panoramaAlpha.setClock(clock);
    m_panoramaAlpha.setSpeed(SlowFadeSpeed);
    m_ringAlpha.setSpeed(SlowFadeSpeed);
    m_zoomMarkAlpha.setSpeed(SlowFadeSpeed);
    m_iconRect.setValue(QRectF(0, 0, 16, 16));

    if (m_renderer) {
        for (int id = 0; id < ButtonCount; ++id) {
            // The slot is null after a stop; deleting first keeps a repeated start from leaking
            // the previous button.
            delete m_buttons[size_t(id)];
            m_buttons[size_t(id)] =
                new QVideoButton(this, id, QSize(ButtonSide, ButtonSide), clock, m_renderer);
        }
        const auto make = [this] {
            return std::shared_ptr<VideoRendererTextureRGBInterface>(
                m_renderer->createTextureRGB(FeedbackSide, FeedbackSide));
        };
        m_iconTexture = make();
        m_zoomInTexture = make();
        m_zoomOutTexture = make();
        m_ringTexture = make();
        m_arrowTexture = make();
        m_panoramaTexture = std::shared_ptr<VideoRendererTextureRGBInterface>(
            m_renderer->createTextureRGB(PanoramaImageWidth, PanoramaImageHeight));
        // Needs the buttons and textures made above. The arrow and strip textures are not filled
        // here: paintArrow and paint upload their images when needed.
        paintFeedbackImages();
    }

    m_arrowImage = QImage(FeedbackSide, FeedbackSide, QImage::Format_ARGB32);
    m_arrowImage.fill(Qt::transparent);
    {
        QPainter painter(&m_arrowImage);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        // The 16 by 16 picture sits in the middle of a 32 by 32 image, because paintArrow rotates
        // it. Its diagonal is about 23, so no corner is cut off at any angle.
        painter.drawImage(QRect(8, 8, 16, 16), QImage(QStringLiteral("icons:down.png")));
    }

    // The strip's shadow, drawn once; the strip itself goes over it.
    m_panoramaImage = QImage(PanoramaImageWidth, PanoramaImageHeight, QImage::Format_ARGB32);
    m_panoramaImage.fill(Qt::transparent);
    {
        QPainter painter(&m_panoramaImage);
        // Source mode replaces pixels instead of blending them. Where the four shifted rects
        // overlap, the last one wins, so the shadow goes from alpha 96 next to the strip to 16 at
        // its outer edge instead of adding up.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        const QRect strip(0, 0, PanoramaWidth, PanoramaHeight);
        painter.fillRect(strip.translated(4, 4), QColor(0, 0, 0, 16));
        painter.fillRect(strip.translated(3, 3), QColor(0, 0, 0, 32));
        painter.fillRect(strip.translated(2, 2), QColor(0, 0, 0, 64));
        painter.fillRect(strip.translated(1, 1), QColor(0, 0, 0, 96));
    }
}

void QVideoLayerPtz::paintFeedbackImages()
{
    for (QVideoButton *button : m_buttons) {
        if (!button || !button->texture())
            continue;
        QVideoPainter painter(button->texture());
        painter.setPen(framePen(ButtonPen, 2));
        painter.setBrush(Qt::black);
        painter.drawRect(1, 1, 22, 22);
        if (const char *picture = ButtonPictures[button->id()]) {
            // The built-in pictures are dark ink for light backgrounds: on the
            // black button they are drawn light.
            QImage image = QImage(QString::fromLatin1(picture))
                               .convertToFormat(QImage::Format_ARGB32_Premultiplied);
            {
                QPainter ink(&image);
                // SourceIn keeps the picture's alpha and replaces its colour, so the fill
                // recolours only the drawn shape. This needs the conversion to a format with an
                // alpha channel above.
                ink.setCompositionMode(QPainter::CompositionMode_SourceIn);
                ink.fillRect(image.rect(), QColor(230, 230, 230));
            }
            painter.drawImage(QRect(2, 2, 20, 20), image);
        } else {
            painter.setFont(QFont(QStringLiteral("Arial"), 14));
            painter.drawText(QRect(6, 1, ButtonSide - 6, ButtonSide - 1),
                             Qt::AlignLeft | Qt::AlignTop, QStringLiteral("P"));
        }
    }
    if (m_ringTexture) {
        QVideoPainter painter(m_ringTexture.get());
        // A pen 4 wide reaches 2 pixels beyond the ellipse's rect, so the ring from 2 to 30 just
        // fills the 32 pixel texture.
        painter.setPen(framePen(Qt::yellow, 4));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(QRect(2, 2, 28, 28));
    }
    const auto zoomMark = [](VideoRendererTextureRGBInterface *texture, const QString &picture) {
        if (!texture)
            return;
        QVideoPainter painter(texture);
        painter.setPen(framePen(ButtonPen, 2));
        painter.setBrush(Qt::black);
        painter.drawEllipse(QRect(2, 2, 28, 28));
        painter.drawImage(QRect(6, 6, 20, 20), QImage(picture));
    };
    zoomMark(m_zoomInTexture.get(), QStringLiteral("icons:zoom_in.png"));
    zoomMark(m_zoomOutTexture.get(), QStringLiteral("icons:zoom_out.png"));
    if (m_iconTexture) {
        QVideoPainter painter(m_iconTexture.get());
        painter.setPen(Qt::black);
        painter.setBrush(Qt::white);
        painter.drawRect(QRect(0, 0, FeedbackSide, FeedbackSide));
        painter.drawImage(QRect(3, 3, 26, 26), QImage(QStringLiteral("icons:ptz.png")));
    }
}

void QVideoLayerPtz::frame(int, IfFrame *) {}

// Outside PTZ mode only a faint mark is drawn on each tile that has PTZ. In PTZ mode the order of
// the calls is the stacking order: the buttons come last and so lie above the arrow and the strip.
void QVideoLayerPtz::paint()
{
    const int count = m_display->tileCount();
    if (!m_active) {
        if (!m_iconTexture)
            return;
        const QRectF icon = m_iconRect.value();
        for (int tile = 0; tile < count; ++tile) {
            if (ptzKind(tile) != 0)
                m_iconTexture->draw(icon.translated(m_display->videoRect(tile).topLeft()),
                                    IdleMarkOpacity);
        }
        return;
    }

    // The GUI thread draws only into the image and sets the flag; the upload to the texture
    // happens here, on the video thread. Without a texture the flag stays set, so the picture is
    // not lost.
    if (m_panoramaDirty && !m_panoramaImage.isNull() && m_panoramaTexture) {
        m_panoramaTexture->setImage(m_panoramaImage);
        m_panoramaDirty = false;
    }
    const qreal ringAlpha = m_ringAlpha.value();
    if (m_ringTexture && ringAlpha > 0)
        m_ringTexture->draw(m_ringRect.value(), ringAlpha);
    if (m_panoramaValid && m_panoramaTexture)
        m_panoramaTexture->draw(QRectF(m_panoramaRect), m_panoramaAlpha.value());
    const qreal markAlpha = std::min(m_zoomMarkAlpha.value(), ZoomMarkMaxOpacity);
    if (m_zoomDirection > 0 && m_zoomInTexture)
        m_zoomInTexture->draw(m_zoomMarkPos, markAlpha);
    else if (m_zoomDirection < 0 && m_zoomOutTexture)
        m_zoomOutTexture->draw(m_zoomMarkPos, markAlpha);
    paintArrow();
    for (int tile = 0; tile < count; ++tile) {
        const int kind = ptzKind(tile);
        if (kind == 0)
            continue;
        const QRect picture = m_display->videoRect(tile);
        if (kind != 2)
            paintCrosshair(picture.center());
        if (m_iconTexture)
            m_iconTexture->draw(m_iconRect.value().translated(picture.topLeft()),
                                ActiveMarkOpacity);
    }
    for (QVideoButton *button : m_buttons) {
        if (button)
            button->paint();
    }
}

void QVideoLayerPtz::paintArrow()
{
    const qreal alpha = m_arrowAlpha.value();
    if (alpha == 0 || m_movePos.isNull() || m_moveTile == -1 || !m_arrowTexture)
        return;
    // Rotating and uploading is done only when the pointer has moved; otherwise the texture from
    // the last time is drawn again.
    if (m_movePos != m_arrowPos) {
        m_arrowPos = m_movePos;
        const QPoint m = m_display->videoRect(m_moveTile).center();
        // Points from the picture centre towards the pointer.
        const qreal angle = std::atan2(qreal(m.x() - m_movePos.x()), qreal(m_movePos.y() - m.y()));
        const QImage rotated = m_arrowImage.transformed(QTransform().rotateRadians(angle),
                                                        Qt::SmoothTransformation);
        // Rotation enlarges the image, to about 45 by 45 at 45 degrees. Cutting out the middle 32
        // by 32 keeps the arrow centred and fits the texture.
        m_arrowTexture->setImage(rotated.copy((rotated.width() - FeedbackSide) / 2,
                                              (rotated.height() - FeedbackSide) / 2, FeedbackSide,
                                              FeedbackSide));
    }
    m_arrowTexture->draw(m_movePos - QPoint(FeedbackSide / 2, FeedbackSide / 2), alpha);
}

void QVideoLayerPtz::paintCrosshair(const QPoint &c)
{
    if (!m_renderer)
        return;
    // The shadow lines lie one pixel down and to the right and go first, so that the yellow lines
    // cover them where they cross.
    m_renderer->drawLine(QPoint(c.x() + 1, c.y() - 4), QPoint(c.x() + 1, c.y() + 6), CrossShadow);
    m_renderer->drawLine(QPoint(c.x() - 4, c.y() + 1), QPoint(c.x() + 6, c.y() + 1), CrossShadow);
    m_renderer->drawLine(QPoint(c.x(), c.y() - 5), QPoint(c.x(), c.y() + 5), Qt::yellow);
    m_renderer->drawLine(QPoint(c.x() - 5, c.y()), QPoint(c.x() + 5, c.y()), Qt::yellow);
}

void QVideoLayerPtz::geometryChanged() {}

void QVideoLayerPtz::tilesChanged()
{
    // The buttons still stand at the place of the old tile. Once they are hidden, the next hover
    // positions them anew.
    hideButtons();
}

// Releases what start made on the renderer, on the same thread. The panorama image and its camera
// are kept.
void QVideoLayerPtz::stop()
{
    m_panoramaTexture.reset();
    for (QVideoButton *&button : m_buttons) {
        delete button;
        button = nullptr;
    }
    // The new buttons of the next start have no position yet; with the flag still set, showButtons
    // would return before placing them.
    m_buttonsShown = false;
    m_iconTexture.reset();
    m_zoomInTexture.reset();
    m_zoomOutTexture.reset();
    m_ringTexture.reset();
    m_arrowTexture.reset();
}

// ---------------------------------------------------------------------------
// Panorama strip (GUI thread, under the display's mutex)

void QVideoLayerPtz::hoverPanorama(int tile)
{
    // A failed request for a camera whose panorama was complete stays hidden.
    if (!m_panoramaValid && m_panoramaComplete && m_display->tileView(tile) == m_panoramaCamera)
        hidePanorama();
    else
        showPanorama(panoramaRectFor(m_display->videoRect(tile)), tile);
}

// Opens the strip once per hover: while it is shown, further mouse moves return early and send no
// request. For the same camera a complete picture is reused, and an unfinished one is asked for
// again unless a request is still under way.
void QVideoLayerPtz::showPanorama(const QRect &rect, int tile)
{
    const QString id = m_display->tileView(tile);
    QIfPtr<IfVideoChannel> channel;
    if (m_panoramaShown || !m_display->channel(tile, channel.put()) || !channel)
        return;
    m_panoramaRect = rect;
    m_panoramaAlpha.animateTo(1.0);
    m_panoramaShown = true;
    m_panoramaValid = true;
    if (id != m_panoramaCamera) {
        drawLoadingPicture();
        requestPanorama(channel);
        m_panoramaCamera = id;
    } else if (!m_panoramaComplete && !m_panoramaCommand) {
        requestPanorama(channel);
    }
}

// Only starts the fade. m_panoramaValid stays set so that paint goes on drawing the strip while
// its opacity falls, and a request under way is not cancelled.
void QVideoLayerPtz::hidePanorama()
{
    if (!m_panoramaShown)
        return;
    m_panoramaAlpha.animateTo(0);
    m_panoramaShown = false;
}

// Converts a point on the strip into a dome position by way of fractions of its size. With an
// offset of 0.25, a point at 0.10 of the width gives -0.15, which wraps to 0.85; on a pan range of
// -1000 to 1000 that is about 700. Tilt runs the other way: the fraction 0 is m_tiltMax.
void QVideoLayerPtz::moveToPanoramaPoint(const QPoint &p)
{
    double fx = double(p.x() - m_panoramaRect.x()) / PanoramaWidth - m_panoramaOffsetX;
    if (fx < 0)
        fx += 1.0; // the strip wraps around
    const double fy = double(p.y() - m_panoramaRect.y()) / PanoramaHeight - m_panoramaOffsetY;
    const int x = int(m_panMin + (m_panMax - m_panMin) * fx);
    const int y = int(m_tiltMax - (m_tiltMax - m_tiltMin) * fy);
    if (PTZManagerInterface *manager = ptz())
        manager->setDomePos(x, y);
}

// The caller must have checked that the image exists, and must set m_panoramaDirty itself for the
// text to reach the texture.
void QVideoLayerPtz::writeOverStrip(const QString &text)
{
    QPainter painter(&m_panoramaImage);
    painter.setPen(Qt::yellow);
    painter.setFont(QFont(QStringLiteral("Arial"), 10));
    painter.drawText(QRect(0, 0, PanoramaWidth, PanoramaHeight), Qt::AlignCenter, text);
}

void QVideoLayerPtz::drawLoadingPicture()
{
    if (m_panoramaImage.isNull())
        return;
    {
        QPainter painter(&m_panoramaImage);
        painter.fillRect(QRect(0, 0, PanoramaWidth, PanoramaHeight), QColor(0, 0, 0, 255));
    }
    writeOverStrip(tr("Loading panorama. Please wait ..."));
    m_panoramaDirty = true;
}

void QVideoLayerPtz::drawPanoramaAnswer(const QByteArray &data, bool finished)
{
    // Exactly four bytes per pixel are required, because the image below reads that many from the
    // buffer. An answer of any other size leaves the strip as it was.
    if (data.size() != qsizetype(PanoramaWidth) * PanoramaHeight * 4 || m_panoramaImage.isNull())
        return;
    // This QImage does not copy the bytes but refers to them, so it may be used only while data
    // lives. It is drawn into m_panoramaImage right away.
    const QImage answer(reinterpret_cast<const uchar *>(data.constData()), PanoramaWidth,
                        PanoramaHeight, PanoramaWidth * 4, QImage::Format_ARGB32);
    {
        QPainter painter(&m_panoramaImage);
        painter.drawImage(0, 0, answer);
    }
    if (!finished)
        writeOverStrip(tr("Creating panorama. Please wait ..."));
    m_panoramaDirty = true;
}

void QVideoLayerPtz::dropPanoramaCommand()
{
    if (!m_panoramaCommand)
        return;
    // Disconnected before the cancel, so that cancelling cannot lead back into onPanoramaResult.
    if (m_callbacks)
        m_callbacks->disconnect(m_panoramaCommand->notifier());
    m_panoramaCommand->cancel();
    m_panoramaCommand.clear();
}

void QVideoLayerPtz::requestPanorama(IfVideoChannel *channel)
{
    // At most one request is under way. Dropping the old one also keeps a late answer for the
    // previous camera from being drawn as this one's.
    dropPanoramaCommand();
    // The answer must come back on the GUI thread; without its queue a
    // direct answer could not detach itself.
    if (!m_callbacks || !m_callbacks->queue())
        return;
    const auto command
        = QIfPtr<IfCmd>::query(createItem(m_app, IfTarnGetPtzPanoramaCmd::IID).get());
    if (!command)
        return;
    // The command is stored and connected before it is sent; onPanoramaResult ignores an answer
    // when m_panoramaCommand is empty.
    m_panoramaCommand = command;
    m_callbacks->connect(command->notifier(), this, &QVideoLayerPtz::onPanoramaResult, 0);
    auto *request = static_cast<QGetPtzPanoramaRequest *>(command->request());
    // The same size that drawPanoramaAnswer checks the answer against; the two have to change
    // together.
    request->cx = PanoramaWidth;
    request->cy = PanoramaHeight;
    channel->sendCommand(command);
}

void QVideoLayerPtz::onPanoramaResult(int)
{
    QMutexLocker locker(m_display->mutex());
    // A notification for a command still pending is ignored and the command kept, so a later one
    // can deliver the result.
    if (!m_panoramaCommand || m_panoramaCommand->isPending())
        return;
    if (m_panoramaCommand->isSucceeded()) {
        const auto *answer = static_cast<const QGetPtzPanoramaResponse *>(
            m_panoramaCommand->response());
        drawPanoramaAnswer(answer->data, answer->isFinished);
        // A success may carry an unfinished panorama. Then this stays false, and the next opening
        // of the strip asks again.
        m_panoramaComplete = answer->isFinished;
        m_panoramaOffsetX = answer->verticalCorrection / 1000.0;
        m_panoramaOffsetY = answer->horizontalCorrection / 1000.0;
        m_panMin = answer->xMin;
        m_panMax = answer->xMax;
        m_tiltMin = answer->yMin;
        m_tiltMax = answer->yMax;
    } else {
        // Takes the strip off the screen at once, without a fade, and a long press there now aims
        // at the picture instead of the panorama.
        m_panoramaValid = false;
    }
    if (m_callbacks)
        m_callbacks->disconnect(m_panoramaCommand->notifier());
    m_panoramaCommand.clear();
}

void QVideoLayerPtz::panoramaCreationStarted()
{
    QMutexLocker locker(m_display->mutex());
    // Makes the next opening of the strip ask for the panorama again, even for the camera whose
    // picture was complete, and lifts the hiding that a failed request had caused.
    m_panoramaComplete = false;
    m_panoramaValid = true;
}

// Adds the whole display to the region while something animates or after a change, and returns
// whether further ticks are needed. A running move counts as an animation because the arrow
// follows the pointer.
bool QVideoLayerPtz::damage(QRegion *region)
{
    bool animating = m_iconRect.isAnimating() || m_zoomMarkAlpha.isAnimating()
                     || m_ringRect.isAnimating() || m_ringAlpha.isAnimating()
                     || m_arrowAlpha.isAnimating() || m_panoramaAlpha.isAnimating()
                     || m_moving;
    for (QVideoButton *button : m_buttons)
        animating = animating || (button && button->isAnimating());
    // The GUI thread changes these under the display mutex; compared here so
    // that no change slips between two ticks.
    auto seen = std::make_tuple(m_active, m_buttonsShown, m_panoramaValid, m_panoramaDirty,
                                m_zoomDirection, m_moveTile, m_arrowPos, m_zoomMarkPos,
                                m_panoramaRect);
    const bool changed = seen != m_seen;
    m_seen = seen;
    if (animating || changed)
        *region += QRect(QPoint(0, 0), m_display->size());
    return animating;
}

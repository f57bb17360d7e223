/*
 * Draws one placed object and turns mouse input on it into selection, dragging or a trigger of its
 * action. The constructor gets the action from the application and copies its icon into m_picture,
 * and each change of the action refreshes that copy, so paint works from the cached picture. The
 * radius and angle setters change the sector and then emit a signal. Moves come back through the
 * xChanged and yChanged slots, which push the item into the scene's rectangle.
 */
#include "client/views/qgraphicsemapitem.h"

#include "client/base/actionmanagerinterface.h"
#include "client/base/adminmanagerinterface.h"
#include "client/base/kivinterface.h"

#include <QtGui/QAction>
#include <QtGui/QPainter>
#include <QtWidgets/QGraphicsScene>
#include <QtWidgets/QGraphicsSceneMouseEvent>

namespace {
// Spans the icon (0, 0, 32, 32) and the label (-34, 36, 100, 18): x from -34 to 66, y from 0 to
// 54.
const QRectF PlainBounds(-34, 0, 100, 54);
const QColor Grey(77, 77, 77, 255);
} // namespace

// The start angle lays the sector evenly about the item's own rightward axis: 90 degrees start at
// 360 - 45 = 315 and end at 405, which is 45.
QGraphicsEmapItem::QGraphicsEmapItem(KivInterface *application, const QString &objectId,
                                     const QPointF &position, qreal rotation, int angleOfView,
                                     qreal radius, QGraphicsItem *parent)
    : QGraphicsObject(parent),
      m_application(application),
      m_objectId(objectId),
      m_angleOfView(angleOfView),
      m_startAngle(360 - angleOfView / 2),
      m_camera(objectId.startsWith(QLatin1String("video")))
{
    ActionManagerInterface *actions = application ? application->actions() : nullptr;
    if (actions)
        m_action = actions->createAction(nullptr, objectId, QContextData());
    if (m_action) {
        updateItem();
        connect(m_action.data(), &QAction::changed, this, &QGraphicsEmapItem::updateItem);
    }

    if (m_camera)
        setRadius(radius);
    else
        m_boundingRect = PlainBounds;

    setPos(position);
    setRotation(rotation);
    setTransformOriginPoint(IconSize / 2.0, IconSize / 2.0);
    setFlag(ItemIsSelectable, true);
    AdminManagerInterface *admin = application ? application->admin() : nullptr;
    setFlag(ItemIsMovable, isAdminLoggedIn(application));
    if (auto *adminObject = dynamic_cast<QObject *>(admin))
        connect(adminObject, SIGNAL(loginChanged(bool)), this, SLOT(adminLoginChanged(bool)));
    connect(this, &QGraphicsObject::xChanged, this, &QGraphicsEmapItem::onXChanged);
    connect(this, &QGraphicsObject::yChanged, this, &QGraphicsEmapItem::onYChanged);
}

QGraphicsEmapItem::~QGraphicsEmapItem()
{
    delete m_action.data();
}

// With a sector shown, the bounds are the square around the whole circle, whatever the angle, so a
// repaint is enough here, unlike in setRadius.
void QGraphicsEmapItem::setAngleOfView(int angle)
{
    m_angleOfView = angle;
    m_startAngle = 360 - angle / 2;
    update();
    emit angleOfViewChanged();
}

void QGraphicsEmapItem::setRadius(qreal radius)
{
    // Has to come before m_boundingRect changes, or the scene's index would keep the old bounds.
    prepareGeometryChange();
    if (radius >= MinimumRadius) {
        m_radius = radius;
        // The square around the apex (30, 16): radius 100 gives (-70, -84, 200, 200). A radius of
        // 20 takes the other branch, whose 0 turns the sector off in paint.
        m_boundingRect = QRectF(30 - radius, 16 - radius, 2 * radius, 2 * radius);
        m_gradient = QRadialGradient(QPointF(30, 16), radius);
        m_gradient.setColorAt(0, QColor(77, 77, 77, 200));
        m_gradient.setColorAt(1, QColor(77, 77, 77, 100));
    } else {
        m_radius = 0;
        m_boundingRect = PlainBounds;
    }
    emit boundingRectChanged();
}

QRectF QGraphicsEmapItem::boundingRect() const
{
    return m_boundingRect;
}

void QGraphicsEmapItem::updateItem()
{
    if (m_action)
        m_picture = m_action->icon().pixmap(64, 64, QIcon::Normal, QIcon::Off);
    update();
}

void QGraphicsEmapItem::adminLoginChanged(bool loggedIn)
{
    setFlag(ItemIsMovable, loggedIn);
}

void QGraphicsEmapItem::onXChanged()
{
    const QGraphicsScene *owner = scene();
    if (!owner)
        return;
    const QRectF area = owner->sceneRect();
    // In a scene from 0 to 800, x = 790 becomes 768. setX emits xChanged again, and that second
    // pass finds the value in range.
    if (x() < area.left())
        setX(area.left());
    else if (x() > area.right() - IconSize)
        setX(area.right() - IconSize);
}

void QGraphicsEmapItem::onYChanged()
{
    const QGraphicsScene *owner = scene();
    if (!owner)
        return;
    const QRectF area = owner->sceneRect();
    if (y() < area.top())
        setY(area.top());
    else if (y() > area.bottom() - IconSize)
        setY(area.bottom() - IconSize);
}

void QGraphicsEmapItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);

    if (m_camera && m_radius > 0) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(m_gradient);
        painter->setBackgroundMode(Qt::OpaqueMode);
        // drawPie counts in sixteenths of a degree: 315 becomes 5040 and a span of 90 becomes
        // 1440.
        painter->drawPie(m_boundingRect, m_startAngle * 16, m_angleOfView * 16);
    }

    painter->setPen(Qt::NoPen);
    painter->setBrush(Qt::white);
    painter->drawRoundedRect(m_iconRect, 2, 2);

    const qreal angle = rotation();
    const bool upsideDown = angle > 90 && angle < 270;
    // The offset is in item coordinates, so it is negated for a turned item: at 180 degrees (-2,
    // -2) shows on screen as (2, 2).
    const QPointF shadow = upsideDown ? QPointF(-2, -2) : QPointF(2, 2);
    painter->setOpacity(0.4);
    painter->drawPixmap(m_iconRect.translated(shadow), m_picture, QRectF(m_picture.rect()));
    painter->setOpacity(1);
    painter->drawPixmap(m_iconRect, m_picture, QRectF(m_picture.rect()));

    if (isSelected()) {
        painter->setBackgroundMode(Qt::TransparentMode);
        QPen pen(Grey, 0.5, Qt::DashLine, Qt::SquareCap, Qt::BevelJoin);
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(m_iconRect, 1, 1);
    }

    if (!m_action)
        return;
    painter->setPen(QPen(Grey, 1, Qt::SolidLine));
    if (upsideDown) {
        // Turned over with the item, so the label reads upright.
        painter->save();
        painter->scale(-1, -1);
        // The mirrored rectangle (-66, 4, 100, 18) covers y from -22 to -4 of the item, which a
        // turn of 180 degrees about (16, 16) puts at 36 to 54, below the icon again.
        painter->drawText(m_labelRect.translated(-32, -32), Qt::AlignCenter, m_action->text());
        painter->restore();
    } else {
        painter->drawText(m_labelRect, Qt::AlignCenter, m_action->text());
    }
}

void QGraphicsEmapItem::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    // A press on a camera's sector falls through to what lies below.
    if (m_camera && !m_iconRect.contains(event->pos())) {
        event->ignore();
        return;
    }
    if (event->button() == Qt::LeftButton)
        m_clickTimer.start();
    QGraphicsObject::mousePressEvent(event);
}

void QGraphicsEmapItem::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    // A release after 119 ms triggers, one after 120 ms does not, which leaves longer presses for
    // selecting and dragging. The timer is invalid until the first left press.
    if (event->button() == Qt::LeftButton && m_clickTimer.isValid()
        && m_clickTimer.elapsed() < ClickMs && m_action)
        m_action->trigger();
    QGraphicsObject::mouseReleaseEvent(event);
}

/*
 * Holds placed items over a background picture and keeps their state in a settings group. Changes
 * reach saveSettings() by direct calls or through the item signals that addObject() connects;
 * moves pass through onItemMoved(), which holds them back during a drag until mouseReleaseEvent().
 * saveSettings() and loadSettings() exchange parallel lists matched by index, so both have to
 * handle the same keys. m_movePending marks a drag not yet written, and the destructor writes it
 * if it is still set.
 */
#include "client/views/qemapscene.h"

#include "client/base/actionmanagerinterface.h"
#include "client/base/adminmanagerinterface.h"
#include "client/base/iconmanagerinterface.h"
#include "client/base/kivinterface.h"
#include "client/base/settingsinterface.h"
#include "client/views/qgraphicsemapitem.h"

#include <QtCore/QDir>
#include <QtCore/QMimeData>
#include <QtGui/QPainter>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QGraphicsSceneContextMenuEvent>
#include <QtWidgets/QGraphicsSceneDragDropEvent>
#include <QtWidgets/QMenu>

namespace {
const QString BackgroundKey = QStringLiteral("backgroundPath");
const QString ObjectsKey = QStringLiteral("objects");
const QString RotationsKey = QStringLiteral("rotations");
const QString PositionsKey = QStringLiteral("positions");
const QString AnglesKey = QStringLiteral("angles");
const QString RadiusesKey = QStringLiteral("radiuses");
} // namespace

QEmapScene::QEmapScene(KivInterface *application, GlobalSettingsInterface *settings,
                       const QString &id, QObject *parent)
    : QGraphicsScene(parent), m_application(application), m_settings(settings), m_id(id)
{
    if (m_settings)
        m_settings->setParent(this);
    // The minimum size is set before loading, since setBackground() leaves the rectangle alone
    // when no picture loads.
    setSceneRect(0, 0, MinimumWidth, MinimumHeight);
    loadSettings();
}

// The pending save has to come before clear(): saveSettings() collects the items from the scene
// and would store empty lists afterwards.
QEmapScene::~QEmapScene()
{
    // A drag cut short still keeps where the items were left.
    if (m_movePending)
        saveSettings();
    // The items go first: their signals must not reach a half-destroyed scene.
    const QList<QGraphicsEmapItem *> items = emapItems();
    for (QGraphicsEmapItem *item : items)
        disconnect(item, nullptr, this, nullptr);
    clear();
}

QList<QGraphicsEmapItem *> QEmapScene::emapItems() const
{
    QList<QGraphicsEmapItem *> result;
    const QList<QGraphicsItem *> all = items(Qt::DescendingOrder);
    for (QGraphicsItem *item : all) {
        if (auto *emapItem = qgraphicsitem_cast<QGraphicsEmapItem *>(item))
            result.append(emapItem);
    }
    return result;
}

QStringList QEmapScene::objectIds() const
{
    QStringList ids;
    const QList<QGraphicsEmapItem *> items = emapItems();
    for (const QGraphicsEmapItem *item : items)
        ids.append(item->objectId());
    return ids;
}

QGraphicsEmapItem *QEmapScene::addObject(const QString &objectId, const QPointF &position,
                                         qreal rotation, int angleOfView, qreal radius)
{
    if (objectId.isEmpty())
        return nullptr;
    auto *item =
        new QGraphicsEmapItem(m_application, objectId, position, rotation, angleOfView, radius);
    // The item is added and saved before its signals are connected, so placing it causes one
    // write. After that, a change the item reports saves the whole scene again.
    addItem(item);
    saveSettings();
    connect(item, &QGraphicsObject::rotationChanged, this, &QEmapScene::saveSettings);
    connect(item, &QGraphicsObject::xChanged, this, &QEmapScene::onItemMoved);
    connect(item, &QGraphicsObject::yChanged, this, &QEmapScene::onItemMoved);
    connect(item, &QGraphicsEmapItem::angleOfViewChanged, this, &QEmapScene::saveSettings);
    connect(item, &QGraphicsEmapItem::boundingRectChanged, this, &QEmapScene::saveSettings);
    return item;
}

// Hides the non-virtual QGraphicsScene::removeItem(), hence the qualified call below; without it
// the method would call itself. Null and items of another scene are ignored. The item leaves the
// scene before saveSettings(), which would otherwise still list it, and is deleted later because
// an event may still be using it.
void QEmapScene::removeItem(QGraphicsEmapItem *item)
{
    if (!item || item->scene() != this)
        return;
    disconnect(item, nullptr, this, nullptr);
    QGraphicsScene::removeItem(item);
    item->deleteLater();
    saveSettings();
}

void QEmapScene::removeObject(const QString &objectId)
{
    const QList<QGraphicsEmapItem *> items = emapItems();
    for (QGraphicsEmapItem *item : items) {
        if (item->objectId() == objectId) {
            removeItem(item);
            return;
        }
    }
}

// Nothing is written here; contextMenuEvent() saves afterwards. loadSettings() calls this before
// it adds items, so loaded positions are not moved.
void QEmapScene::setBackground(const QString &path)
{
    m_backgroundPath = path;
    QPixmap picture;
    if (path.isEmpty() || !picture.load(path)) {
        // The path is kept all the same; the scene keeps its size.
        m_background = QPixmap();
        update();
        return;
    }
    m_background = picture;
    // A side below the minimum is raised to it: a picture of 1000 by 200 gives a scene of 1000 by
    // 300.
    setSceneRect(0, 0, qMax(MinimumWidth, picture.width()), qMax(MinimumHeight, picture.height()));
    const QRectF area = sceneRect();
    const QList<QGraphicsEmapItem *> items = emapItems();
    for (QGraphicsEmapItem *item : items) {
        // Blocked signals keep setPos() from starting a save for each changed coordinate.
        const QSignalBlocker blocker(item);
        // The icon has to fit as well, so the limit lies IconSize short of the right edge. The
        // inner qMax keeps the upper bound from falling below the lower one, as qBound() requires.
        const qreal x = qBound(area.left(), item->x(),
                               qMax(area.left(), area.right() - QGraphicsEmapItem::IconSize));
        const qreal y = qBound(area.top(), item->y(),
                               qMax(area.top(), area.bottom() - QGraphicsEmapItem::IconSize));
        item->setPos(x, y);
    }
    update();
}

// Expects a scene without items, as in the constructor, because it adds the stored ones without
// clearing.
void QEmapScene::loadSettings()
{
    if (!m_settings)
        return;
    const QStringList objects = m_settings->value(ObjectsKey).toStringList();
    const QVariantList rotations = m_settings->value(RotationsKey).toList();
    const QVariantList positions = m_settings->value(PositionsKey).toList();
    const QVariantList angles = m_settings->value(AnglesKey).toList();
    const QVariantList radiuses = m_settings->value(RadiusesKey).toList();
    setBackground(m_settings->value(BackgroundKey).toString());

    for (qsizetype i = 0; i < objects.size(); ++i) {
        // Lists shorter than "objects" are filled up with defaults: with three objects and two
        // angles, the third object gets 50.
        const qreal radius = radiuses.value(i, DefaultRadius).toReal();
        const int angle = angles.value(i, DefaultAngleOfView).toInt();
        const qreal rotation = rotations.value(i, 0).toReal();
        const QPointF position = positions.value(i, QPointF(0, 0)).toPointF();
        addObject(objects.at(i), position, rotation, angle, radius);
    }
    // Writes are refused until here, so the adds above stored nothing.
    m_settings->validate();
}

void QEmapScene::onItemMoved()
{
    // A drag moves the item on every pointer move: it is written once, when
    // the button is released.
    if (mouseGrabberItem()) {
        m_movePending = true;
        return;
    }
    saveSettings();
}

void QEmapScene::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    // The base class releases the mouse grabber, so it has to run before the check. While another
    // button is held the grabber stays, and the save waits for the last release.
    QGraphicsScene::mouseReleaseEvent(event);
    if (m_movePending && !mouseGrabberItem())
        saveSettings();
}

void QEmapScene::saveSettings()
{
    m_movePending = false;
    if (!m_settings || !m_settings->lockForWrite())
        return;
    QStringList objects;
    QVariantList rotations;
    QVariantList positions;
    QVariantList angles;
    QVariantList radiuses;
    const QList<QGraphicsEmapItem *> items = emapItems();
    // One pass fills the lists, so index i means the same item in each; leaving out a value in one
    // list would shift those of later items.
    for (const QGraphicsEmapItem *item : items) {
        objects.append(item->objectId());
        rotations.append(item->rotation());
        positions.append(item->pos());
        angles.append(item->angleOfView());
        radiuses.append(item->radius());
    }
    m_settings->setValue(BackgroundKey, m_backgroundPath);
    m_settings->setValue(ObjectsKey, objects);
    m_settings->setValue(RotationsKey, rotations);
    m_settings->setValue(PositionsKey, positions);
    m_settings->setValue(AnglesKey, angles);
    m_settings->setValue(RadiusesKey, radiuses);
    m_settings->unlock();
}

QGraphicsEmapItem *QEmapScene::itemWithIconAt(const QPointF &scenePos) const
{
    const QList<QGraphicsEmapItem *> items = emapItems();
    for (QGraphicsEmapItem *item : items) {
        // Mapping to item coordinates undoes the rotation, so the icon test also holds for a
        // turned item.
        const QPointF local = item->mapFromScene(scenePos);
        if (item->boundingRect().contains(local) && item->iconRect().contains(local))
            return item;
    }
    return nullptr;
}

void QEmapScene::contextMenuEvent(QGraphicsSceneContextMenuEvent *event)
{
    if (!isAdminLoggedIn(m_application))
        return;
    QGraphicsEmapItem *item = itemWithIconAt(event->scenePos());
    QMenu menu;
    QAction *remove = nullptr;
    QAction *background = nullptr;
    if (item) {
        IconManagerInterface *icons = m_application ? m_application->icons() : nullptr;
        remove = menu.addAction(icons ? icons->icon(QStringLiteral("delete")) : QIcon(),
                                tr("Remove action"));
    } else {
        background = menu.addAction(tr("Load a new background image..."));
    }
    // exec() runs its own event loop, in which the item may be deleted, so a guarded pointer is
    // kept and tested before the removal.
    QPointer<QGraphicsEmapItem> target = item;
    QAction *chosen = menu.exec(event->screenPos());
    // One of the two actions is null, so a cancelled menu has to leave before the comparisons,
    // where null would match it.
    if (!chosen)
        return;
    if (chosen == background) {
        const QString path =
            QFileDialog::getOpenFileName(nullptr, tr("Open Image"), QDir::homePath(),
                                         tr("Image Files (*.png *.jpg *.bmp)"));
        if (!path.isEmpty()) {
            setBackground(path);
            saveSettings();
        }
    } else if (chosen == remove && target) {
        removeItem(target);
    }
    event->accept();
}

// The scene's own id is refused so that an e-map is not offered a place on itself; other text has
// to be known to the action manager.
bool QEmapScene::acceptsDrop(const QString &text) const
{
    if (!isAdminLoggedIn(m_application) || text == m_id)
        return false;
    ActionManagerInterface *actions = m_application ? m_application->actions() : nullptr;
    return actions && actions->contains(text);
}

void QEmapScene::dragEnterEvent(QGraphicsSceneDragDropEvent *event)
{
    const QMimeData *data = event->mimeData();
    if (data && data->hasFormat(QStringLiteral("text/plain")) && acceptsDrop(data->text())) {
        // A scene drag event is not accepted by taking the proposed action.
        event->acceptProposedAction();
        event->accept();
    } else {
        event->ignore();
    }
}

// Left empty on purpose: the base class looks for an item under the pointer that takes drops and
// ignores the event when there is none, which would undo the answer given by dragEnterEvent().
void QEmapScene::dragMoveEvent(QGraphicsSceneDragDropEvent *) {}

void QEmapScene::dragLeaveEvent(QGraphicsSceneDragDropEvent *) {}

void QEmapScene::dropEvent(QGraphicsSceneDragDropEvent *event)
{
    const QMimeData *data = event->mimeData();
    if (!data || !data->hasFormat(QStringLiteral("text/plain"))
        || !isAdminLoggedIn(m_application)) {
        event->ignore();
        return;
    }
    addObject(data->text(), event->scenePos(), 0, DefaultAngleOfView, DefaultRadius);
    event->acceptProposedAction();
    event->accept();
}

void QEmapScene::drawBackground(QPainter *painter, const QRectF &rect)
{
    if (m_background.isNull())
        return;
    const QPointF origin = sceneRect().topLeft();
    // An area starting left of or above the origin would map to negative picture coordinates, so
    // the whole picture is drawn instead. Otherwise an area of 200 by 100 at (100, 50) is filled
    // from the same rectangle of the picture.
    if (rect.x() > 0 && rect.y() > 0) {
        // Only the exposed part: the picture sits at the origin (0, 0).
        painter->drawPixmap(rect, m_background, rect.translated(-origin));
    } else {
        painter->drawPixmap(origin, m_background);
    }
}

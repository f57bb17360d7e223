/*
 * Keeps a list of entries, each pairing a child widget with its record, and edits it through drag
 * and drop and a context menu. Loading rebuilds the entries from three parallel lists, and saving
 * writes those lists from the records. In administrator mode an event filter on the placed widgets
 * takes the presses, and a later mouse move starts a drag. A drop creates a new button, after
 * which the view that started the drag removes the old one. The drag's cell, size and free flag
 * are shared by the drag handlers and the painting.
 */
#include "client/views/qtoolareaview.h"

#include "client/base/actionmanagerinterface.h"
#include "client/base/adminmanagerinterface.h"
#include "client/base/iconmanagerinterface.h"
#include "client/base/kivinterface.h"
#include "client/base/settingsinterface.h"
#include "client/views/qactiontoolbutton.h"
#include "client/views/qwidgetactionshell.h"

#include <QtCore/QMimeData>
#include <QtGui/QAction>
#include <QtGui/QDrag>
#include <QtGui/QDragEnterEvent>
#include <QtGui/QImage>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QWidgetAction>

#include <algorithm>
#include <utility>

namespace {

const QString TypesKey = QStringLiteral("types");
const QString RectsKey = QStringLiteral("rects");
const QString StylesKey = QStringLiteral("styles");

// The format QMimeData::setText() and text() work with, so testing for it in the drop handlers
// matches what startDrag() writes.
const QString TextFormat = QStringLiteral("text/plain");
const QString HotSpotXFormat = QStringLiteral("application/x-hotspot-x");
const QString HotSpotYFormat = QStringLiteral("application/x-hotspot-y");
const QString WidthFormat = QStringLiteral("application/x-object-width");
const QString HeightFormat = QStringLiteral("application/x-object-height");
const QString StyleFormat = QStringLiteral("application/x-toolbutton-style");

// Lies outside Qt::ToolButtonStyle, whose values start at 0. It is stored like a real style, so a
// button left at the default is still at the default after a reload.
constexpr int NoStyle = -1;

// A decimal number of the drag data; `absent` when the format is missing or
// holds no number.
int mimeNumber(const QMimeData *data, const QString &format, int absent)
{
    if (!data || !data->hasFormat(format))
        return absent;
    bool ok = false;
    // Spaces around the number are tolerated: " 12 " gives 12, while "12px" fails and gives
    // `absent`.
    const int value = data->data(format).trimmed().toInt(&ok);
    return ok ? value : absent;
}

int cellsFor(int pixels)
{
    // A started cell counts as a whole one: 36 pixels need 1 cell, 37 need 2 and 80 need 2 + 1 =
    // 3. The lower limit of 1 below keeps a zero or negative size from giving an empty rectangle.
    const int cells = pixels / QToolAreaView::CellSize + (pixels % QToolAreaView::CellSize > 0);
    return std::max(1, cells);
}

} // namespace

QToolAreaView::QToolAreaView(KivInterface *application, const QString &id,
                             LocalSettingsInterface *localSettings,
                             GlobalSettingsInterface *globalSettings,
                             const QContextData &contextData, QWidget *parent)
    : QViewWidget(application, id, localSettings, globalSettings, contextData, parent)
{
    init();
    // During construction virtual calls stop at this class, so an override of the loading in a
    // subclass would not run from here; such a subclass uses the NoLoad constructor.
    QViewWidget::loadSettings();
}

QToolAreaView::QToolAreaView(KivInterface *application, const QString &id,
                             LocalSettingsInterface *localSettings,
                             GlobalSettingsInterface *globalSettings,
                             const QContextData &contextData, QWidget *parent, NoLoad)
    : QViewWidget(application, id, localSettings, globalSettings, contextData, parent)
{
    init();
}

QToolAreaView::~QToolAreaView()
{
    // Saved here because the records and this class's overrides still exist; in the base
    // destructor both would be gone.
    QViewWidget::saveSettings();
    m_entries.clear(); // the widgets go with the children
}

void QToolAreaView::init()
{
    setAcceptDrops(true);
    AdminManagerInterface *admin = application() ? application()->admin() : nullptr;
    // The interface is not known to be a QObject, hence the cast; without one the area follows no
    // login changes. The signal is connected by name because the interface type offers no member
    // to point to.
    if (auto *adminObject = dynamic_cast<QObject *>(admin)) {
        connect(adminObject, SIGNAL(loginChanged(bool)), this, SLOT(setPaintGrid(bool)));
        connect(adminObject, SIGNAL(loginChanged(bool)), this, SLOT(stopHeldButtons()));
    }
    // The signal reports only later changes, so the present login state is read once here.
    m_paintGrid = isAdminLoggedIn(application());
    update();
}

QSize QToolAreaView::cellsForSize(const QSize &pixels)
{
    return QSize(cellsFor(pixels.width()), cellsFor(pixels.height()));
}

// With the pointer at (100, 50) and a grab point of (20, 10) the corner is (80, 40), which gives
// cell (2, 1).
QPoint QToolAreaView::dropCell(const QPoint &position, const QPoint &hotSpot)
{
    const QPoint corner = position - hotSpot;
    // Integer division rounds toward zero: up to a cell less one pixel left
    // of or above the origin still gives cell 0.
    return QPoint(corner.x() / CellSize, corner.y() / CellSize);
}

QRect QToolAreaView::pixelRect(const QRect &cells)
{
    return QRect(cells.x() * CellSize, cells.y() * CellSize, cells.width() * CellSize,
                 cells.height() * CellSize);
}

QRect QToolAreaView::buttonGeometry(const QRect &cells)
{
    // Cells (2, 1) sized 3 x 1 cover the pixels from (72, 36) sized 108 x 36; the button gets (74,
    // 38) sized 104 x 32.
    return pixelRect(cells).adjusted(ButtonMargin, ButtonMargin, -ButtonMargin, -ButtonMargin);
}

bool QToolAreaView::isFreeRect(const QRect &rect, const QList<QRect> &occupied)
{
    return std::none_of(occupied.cbegin(), occupied.cend(),
                        [&rect](const QRect &other) { return rect.intersects(other); });
}

bool QToolAreaView::isFreeRect(const QRect &rect) const
{
    QList<QRect> occupied;
    for (const Entry &entry : m_entries) {
        // isVisibleTo() asks whether the button would show if the area did, so buttons still count
        // while the area itself is hidden. A button being dragged is hidden explicitly and does
        // not count.
        if (entry.widget->isVisibleTo(this))
            occupied.append(entry.record.rect);
    }
    return isFreeRect(rect, occupied);
}

bool QToolAreaView::isAdministrator() const
{
    return isAdminLoggedIn(application());
}

QWidget *QToolAreaView::createToolButton(const QString &name, int style)
{
    ActionManagerInterface *actions = application() ? application()->actions() : nullptr;
    // Made with the area as parent first; a plain action is handed to its button below.
    QAction *action = actions ? actions->createAction(this, name, context().flatten()) : nullptr;
    if (!action)
        return nullptr;
    if (auto *widgetAction = qobject_cast<QWidgetAction *>(action))
        return new QWidgetActionShell(widgetAction, this);

    auto *button = new QActionToolButton(this);
    // The style comes before adjustSize(), since it changes the size hint. A widget action above
    // has no such style and ignores the argument.
    if (style != NoStyle)
        button->setToolButtonStyle(Qt::ToolButtonStyle(style));
    button->setDefaultAction(action);
    button->setAutoRaise(true);
    button->adjustSize();
    // Ties the action's life to the button, so deleting the button, or the probe in dropSizeOf(),
    // deletes the action too.
    action->setParent(button);
    return button;
}

void QToolAreaView::placeButton(QWidget *button, const ButtonRecord &record)
{
    button->setGeometry(buttonGeometry(record.rect));
    // No menu of the toolkit's own; administrator mode brings the area's.
    button->setContextMenuPolicy(Qt::CustomContextMenu);
    // The filter is what lets the area take presses in administrator mode; it acts only on widgets
    // that have an entry.
    button->installEventFilter(this);
    // A child created after its parent became visible stays hidden until it is shown explicitly.
    button->show();
    m_entries.append(Entry{button, record});
}

// Makes no free test and allows the same action more than once; dropEvent() tests the place before
// calling, while stored buttons are placed as they were saved.
bool QToolAreaView::addToolButton(const QRect &rect, const QString &name, int style)
{
    QWidget *button = createToolButton(name, style);
    if (!button)
        return false;
    placeButton(button, ButtonRecord{name, rect, style, true});
    return true;
}

void QToolAreaView::addPlaceholder(const QRect &rect, const QString &name, int style)
{
    auto *button = new QToolButton(this);
    button->setText(QStringLiteral("?"));
    button->setToolTip(tr("Not available: %1").arg(name));
    button->setAutoRaise(true);
    button->setEnabled(false);
    // The record keeps the name and style although the widget shows neither, because
    // writeButtons() reads the record. Marked as not available, it is offered no style choices in
    // the context menu.
    placeButton(button, ButtonRecord{name, rect, style, false});
}

void QToolAreaView::removeToolButton(QWidget *widget)
{
    const auto it = std::find_if(m_entries.begin(), m_entries.end(),
                                 [widget](const Entry &entry) { return entry.widget == widget; });
    if (it == m_entries.end())
        return;
    // The entry goes first, so the event filter and later lookups no longer treat the widget as
    // placed while it waits for deletion.
    m_entries.erase(it);
    // The pointer would clear itself only at the deferred deletion; until then a mouse move could
    // still pick the removed button.
    if (m_dragSource == widget)
        m_dragSource = nullptr;
    // Later: the request may come from inside the button's own events.
    widget->hide();
    widget->deleteLater();
}

void QToolAreaView::removeAllButtons()
{
    // The member list is emptied before any widget is touched, so nothing that runs while they are
    // hidden finds a stale entry.
    for (const Entry &entry : std::exchange(m_entries, {})) {
        entry.widget->hide();
        entry.widget->deleteLater();
    }
    m_dragSource = nullptr;
}

QList<QWidget *> QToolAreaView::buttons() const
{
    QList<QWidget *> result;
    for (const Entry &entry : m_entries)
        result.append(entry.widget);
    return result;
}

QToolAreaView::ButtonRecord QToolAreaView::record(QWidget *button) const
{
    const Entry *entry = entryFor(button);
    // An unknown widget gives a default record, recognisable by its empty name.
    return entry ? entry->record : ButtonRecord{};
}

QWidget *QToolAreaView::buttonFor(const QString &name) const
{
    // The first placed button wins when several have the same action.
    for (const Entry &entry : m_entries) {
        if (entry.record.name == name)
            return entry.widget;
    }
    return nullptr;
}

// The result points into m_entries and holds only until the list changes. Look it up again after
// anything that may add or remove buttons, such as a menu or a drag with its own event loop.
QToolAreaView::Entry *QToolAreaView::entryFor(QWidget *widget)
{
    for (Entry &entry : m_entries) {
        if (entry.widget == widget)
            return &entry;
    }
    return nullptr;
}

const QToolAreaView::Entry *QToolAreaView::entryFor(QWidget *widget) const
{
    return const_cast<QToolAreaView *>(this)->entryFor(widget);
}

void QToolAreaView::setShowEmptyHint(bool show)
{
    m_showEmptyHint = show;
    update();
}

void QToolAreaView::setPaintGrid(bool paintGrid)
{
    m_paintGrid = paintGrid;
    update();
}

void QToolAreaView::stopHeldButtons()
{
    // A press from before the change is neither a click nor the start of a
    // move of the button: what it holds on stops, and its release does nothing.
    for (const Entry &entry : std::as_const(m_entries)) {
        if (auto *button = qobject_cast<QActionToolButton *>(entry.widget))
            button->stopHold();
    }
}

// ---- stored form ----

QToolAreaView::StoredButtons QToolAreaView::storedButtons(SettingsInterface *settings)
{
    // Needs non-null settings; loadSettings() checks that first. A missing key yields an empty
    // list.
    return {settings->value(TypesKey, QVariant()).toStringList(),
            settingsList(settings->value(RectsKey, QVariant())),
            settingsList(settings->value(StylesKey, QVariant()))};
}

void QToolAreaView::addStoredButtons(const StoredButtons &buttons)
{
    const QStringList &types = buttons.types;
    const QVariantList &rects = buttons.rects;
    const QVariantList &styles = buttons.styles;
    // Three names and three rectangles but only two styles give two buttons; the unpaired rest is
    // dropped.
    const qsizetype count = std::min({types.size(), rects.size(), styles.size()});
    for (qsizetype i = 0; i < count; ++i) {
        const QString &name = types.at(i);
        if (name.isEmpty())
            continue;
        const QRect rect = rects.at(i).toRect();
        bool ok = false;
        int style = styles.at(i).toInt(&ok);
        // A value that is no number must not become 0, which would mean icon only.
        if (!ok)
            style = NoStyle;
        // An action that cannot be made now keeps its place and its entry.
        if (!addToolButton(rect, name, style))
            addPlaceholder(rect, name, style);
    }
}

void QToolAreaView::writeButtons(SettingsInterface *settings) const
{
    QStringList types;
    QVariantList rects;
    QVariantList styles;
    for (const Entry &entry : m_entries) {
        // Skipped in all three lists at once, since position is the only link between a name, its
        // rectangle and its style.
        if (entry.record.name.isEmpty())
            continue;
        types.append(entry.record.name);
        rects.append(entry.record.rect);
        styles.append(entry.record.style);
    }
    settings->setValue(TypesKey, types);
    settings->setValue(RectsKey, rects);
    settings->setValue(StylesKey, styles);
}

void QToolAreaView::saveSettings(SettingsInterface *settings)
{
    // Only global settings are written; for others, or when the write lock is refused, the call
    // returns and leaves the stored lists as they are.
    auto *global = dynamic_cast<GlobalSettingsInterface *>(settings);
    if (!global || !global->lockForWrite())
        return;
    writeButtons(global);
    global->unlock();
}

void QToolAreaView::loadSettings(SettingsInterface *settings)
{
    // Done before the null check, so a reload never stacks new buttons on old ones and null
    // settings leave the area empty.
    removeAllButtons();
    if (!settings)
        return;
    addStoredButtons(storedButtons(settings));
    if (auto *global = dynamic_cast<GlobalSettingsInterface *>(settings))
        global->validate();
    update();
}

// ---- context menu ----

void QToolAreaView::displayObjectContextMenu(QWidget *object, const QPoint &pos)
{
    if (!isAdministrator())
        return;
    const Entry *entry = entryFor(object);
    if (!entry)
        return;

    QMenu menu(this);
    // Stay null for placeholders and widget actions; as a chosen action is never null, the loop at
    // the end then matches nothing.
    QAction *styleActions[3] = {nullptr, nullptr, nullptr};
    if (qobject_cast<QToolButton *>(object) && entry->record.available) {
        const QString texts[3] = {tr("Icon only"), tr("Text only"), tr("Icon and text")};
        // The loop index is also the Qt::ToolButtonStyle value: 0 icon only, 1 text only, 2 text
        // beside icon. A button with style -1 shows no check mark.
        for (int style = 0; style < 3; ++style) {
            styleActions[style] = menu.addAction(texts[style]);
            styleActions[style]->setCheckable(true);
            styleActions[style]->setChecked(entry->record.style == style);
        }
        menu.addSeparator();
    }
    IconManagerInterface *icons = application() ? application()->icons() : nullptr;
    QAction *remove = menu.addAction(icons ? icons->icon(QStringLiteral("close")) : QIcon(),
                                     tr("Remove this action"));

    QPointer<QWidget> guard(object);
    // `pos` is in global coordinates. The menu runs its own event loop, in which the button may be
    // deleted or the area reloaded, so `entry` must not be used afterwards and the button is
    // looked up again.
    QAction *chosen = menu.exec(pos);
    if (!chosen || !guard || !entryFor(object))
        return;
    if (chosen == remove) {
        QMessageBox question(QMessageBox::Question, tr("Remove action"),
                             tr("Do you really want to delete this action?"),
                             QMessageBox::Ok | QMessageBox::Cancel, this);
        // The question runs an event loop as well, hence the second look at the guard. A button
        // that merely lost its entry is ignored by removeToolButton().
        if (question.exec() != QMessageBox::Ok || !guard)
            return;
        removeToolButton(object);
        setModified();
        update();
        return;
    }
    for (int style = 0; style < 3; ++style) {
        if (chosen == styleActions[style]) {
            setButtonStyle(object, style);
            setModified();
            return;
        }
    }
}

void QToolAreaView::setButtonStyle(QWidget *button, int style)
{
    auto *toolButton = qobject_cast<QToolButton *>(button);
    Entry *entry = entryFor(button);
    if (!toolButton || !entry)
        return;
    toolButton->setToolButtonStyle(Qt::ToolButtonStyle(style));
    entry->record.style = style;
    // Called after the new style is set, because the size is taken from the button's hint. Marking
    // the view as modified is left to the caller.
    updateButtonGeometry(button);
}

void QToolAreaView::updateButtonGeometry(QWidget *button)
{
    Entry *entry = entryFor(button);
    if (!entry)
        return;
    button->adjustSize();
    // The top-left cell stays; the size follows the button. No free test:
    // a restyled button may overlap its neighbours.
    entry->record.rect.setSize(cellsForSize(button->sizeHint()));
    button->setGeometry(buttonGeometry(entry->record.rect));
}

// ---- mouse and drag ----

bool QToolAreaView::eventFilter(QObject *watched, QEvent *event)
{
    auto *widget = qobject_cast<QWidget *>(watched);
    // Outside administrator mode the events pass on, so the buttons work normally.
    if (!widget || !entryFor(widget) || !isAdministrator())
        return QViewWidget::eventFilter(watched, event);

    switch (event->type()) {
    case QEvent::MouseButtonPress:
    // The second press of a double click arrives as its own event type; left out, it would reach
    // the button and could trigger the action.
    case QEvent::MouseButtonDblClick: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton) {
            m_dragSource = widget;
            // Stored in the area's coordinates, the ones mouseMoveEvent() and startDrag()
            // calculate with. Returning true keeps the press from the button.
            m_pressPoint = widget->mapTo(this, mouse->position().toPoint());
            return true;
        }
        if (mouse->button() == Qt::RightButton) {
            displayObjectContextMenu(widget, mouse->globalPosition().toPoint());
            return true;
        }
        return false;
    }
    case QEvent::DragEnter:
    case QEvent::DragLeave:
        // Ignored and consumed, so that Qt offers the drag to the parent: the area handles drags
        // over its buttons too.
        event->ignore();
        return true;
    default:
        return QViewWidget::eventFilter(watched, event);
    }
}

void QToolAreaView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_pressPoint = event->position().toPoint();
    QViewWidget::mousePressEvent(event);
}

void QToolAreaView::mouseMoveEvent(QMouseEvent *event)
{
    QViewWidget::mouseMoveEvent(event);
    if (!isAdministrator() || event->buttons() == Qt::NoButton)
        return;
    // Horizontal and vertical distance are added: with a start distance of 10, a move by (4, 5) is
    // still a click, while (6, 4) starts the drag.
    if ((event->position().toPoint() - m_pressPoint).manhattanLength()
        < QApplication::startDragDistance())
        return;
    QWidget *widget = m_dragSource;
    if (!widget) {
        // The placed button under the press, not one of its inner widgets.
        widget = childAt(m_pressPoint);
        // childAt() returns the innermost child, but only direct children of the area can have an
        // entry, so the loop climbs to that level.
        while (widget && widget->parentWidget() != this)
            widget = widget->parentWidget();
    }
    if (widget)
        startDrag(widget);
}

void QToolAreaView::startDrag(QWidget *widget)
{
    const Entry *entry = entryFor(widget);
    if (!entry || entry->record.name.isEmpty())
        return;
    // A copy, since the entry may vanish during the drag's event loop.
    const ButtonRecord record = entry->record;
    // A press at (80, 40) on a button at (74, 38) gives (6, 2). Released at the same point,
    // dropCell() gets (74, 38) back and finds cell (2, 1), the old place.
    const QPoint hotSpot = m_pressPoint - widget->pos();

    QImage picture(widget->size(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    // Without the window background flag the picture stays transparent around the button. It is
    // taken before the button is hidden.
    widget->render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);

    auto *data = new QMimeData();
    data->setText(record.name);
    data->setData(HotSpotXFormat, QByteArray::number(hotSpot.x()));
    data->setData(HotSpotYFormat, QByteArray::number(hotSpot.y()));
    // Width and height are in cells, unlike the hot spot, which is in pixels.
    data->setData(WidthFormat, QByteArray::number(record.rect.width()));
    data->setData(HeightFormat, QByteArray::number(record.rect.height()));
    data->setData(StyleFormat, QByteArray::number(record.style));

    auto *drag = new QDrag(this);
    drag->setMimeData(data);
    drag->setPixmap(QPixmap::fromImage(picture));
    drag->setHotSpot(hotSpot);
    m_dragSource = nullptr;
    // Hidden, the button is no obstacle: it may land over its old place.
    widget->hide();

    QPointer<QWidget> guard(widget);
    const Qt::DropAction result = execDrag(drag);
    if (!guard || !entryFor(widget))
        return;
    // A move consists of two halves: the receiving area has placed a new button, and the old one
    // goes here. This holds for each accepted action, copy included. A refused or cancelled drag
    // shows the button again.
    if (result != Qt::IgnoreAction) {
        removeToolButton(widget);
        setModified();
    } else {
        widget->show();
    }
}

Qt::DropAction QToolAreaView::execDrag(QDrag *drag)
{
    return drag->exec(Qt::CopyAction | Qt::MoveAction);
}

QPoint QToolAreaView::dropCellOf(const QDropEvent *event) const
{
    const QMimeData *data = event->mimeData();
    // Without a hot spot the pointer itself counts as the top-left corner.
    const QPoint hotSpot(mimeNumber(data, HotSpotXFormat, 0), mimeNumber(data, HotSpotYFormat, 0));
    return dropCell(event->position().toPoint(), hotSpot);
}

QSize QToolAreaView::dropSizeOf(const QDropEvent *event)
{
    const QMimeData *data = event->mimeData();
    const QSize size(mimeNumber(data, WidthFormat, 0), mimeNumber(data, HeightFormat, 0));
    if (!size.isEmpty())
        return size;
    // No size with the drag: the size a button of that action would take.
    QWidget *probe = createToolButton(data->text(), mimeNumber(data, StyleFormat, NoStyle));
    if (!probe)
        return size;
    const QSize cells = cellsForSize(probe->sizeHint());
    // Deleted at once, as the probe was never placed and has no entry.
    delete probe;
    return cells;
}

void QToolAreaView::setDropCell(const QPoint &cell)
{
    // Mouse moves within one cell end here, which saves the free test and a repaint for each of
    // them.
    if (cell == m_dropCell)
        return;
    m_dropCell = cell;
    m_dropFree = isFreeRect(QRect(m_dropCell, m_dropSize));
    update();
}

void QToolAreaView::setDropSize(const QSize &size)
{
    if (size == m_dropSize)
        return;
    m_dropSize = size;
    // The flag depends on cell and size together, so both setters calculate it anew.
    m_dropFree = isFreeRect(QRect(m_dropCell, m_dropSize));
    update();
}

void QToolAreaView::resetDrop()
{
    setDropCell(QPoint(0, 0));
    // An invalid size makes the drop rectangle empty, and paintEvent() then draws no marker.
    setDropSize(QSize());
}

void QToolAreaView::dragEnterEvent(QDragEnterEvent *event)
{
    const QMimeData *data = event->mimeData();
    ActionManagerInterface *actions = application() ? application()->actions() : nullptr;
    if (!isAdministrator() || !data || !data->hasFormat(TextFormat) || !actions
        || !actions->contains(data->text())) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    setDropCell(dropCellOf(event));
    // The size is determined once per drag, because it may need a probe button; dragMoveEvent()
    // updates only the cell.
    setDropSize(dropSizeOf(event));
}

void QToolAreaView::dragMoveEvent(QDragMoveEvent *event)
{
    setDropCell(dropCellOf(event));
    if (m_dropFree)
        event->accept();
    else
        event->ignore();
}

void QToolAreaView::dragLeaveEvent(QDragLeaveEvent *event)
{
    resetDrop();
    QViewWidget::dragLeaveEvent(event);
}

void QToolAreaView::dropEvent(QDropEvent *event)
{
    const QMimeData *data = event->mimeData();
    bool placed = false;
    if (isAdministrator() && data && data->hasFormat(TextFormat)) {
        setDropCell(dropCellOf(event));
        const QRect rect(m_dropCell, m_dropSize);
        // Tested afresh instead of relying on m_dropFree, since buttons may have changed since
        // that was calculated. The empty test refuses a drag whose size could not be found.
        if (!rect.isEmpty() && isFreeRect(rect)
            && addToolButton(rect, data->text(), mimeNumber(data, StyleFormat, NoStyle))) {
            placed = true;
            setModified();
            update();
        }
    }
    if (placed) {
        event->acceptProposedAction();
    } else {
        // The source of the drag sees this as the result of its drag and shows its hidden button
        // again.
        event->setDropAction(Qt::IgnoreAction);
        event->ignore();
    }
    resetDrop();
}

// ---- painting ----

void QToolAreaView::paintEvent(QPaintEvent *event)
{
    QViewWidget::paintEvent(event);
    if (!m_paintGrid)
        return;
    QPainter painter(this);
    const QColor ink(0, 0, 0, 150);
    painter.setPen(ink);
    for (int x = 0; x < width(); x += CellSize) {
        for (int y = 0; y < height(); y += CellSize)
            painter.drawPoint(x, y);
    }
    const QRect drop(m_dropCell, m_dropSize);
    if (!drop.isEmpty())
        painter.fillRect(pixelRect(drop), m_dropFree ? QColor(0, 0, 0, 196) : QColor(255, 0, 0, 60));
    // Reached only while the grid is painted, so the hint never shows without it. A button hidden
    // for a drag still has its entry and suppresses the hint.
    if (m_entries.isEmpty() && m_showEmptyHint)
        painter.drawText(rect(), Qt::AlignCenter, tr("Drag actions here ..."));
}

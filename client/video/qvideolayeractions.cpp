/*
 * Lays action buttons over the picture of a video display, on a grid of Columns by Rows cells, and
 * lets a logged-in administrator rearrange them by drag and drop or a menu. The table m_buttons
 * maps a button's leftmost cell to the button, is filled from the layout settings and is written
 * back after an edit. Events change it on the GUI thread; the video thread initializes, places,
 * paints and releases the buttons. The display's mutex guards what the two threads share and is
 * let go while a drag, menu or message box runs its own event loop. Work for the video thread goes
 * through two tasks that exist between start and stop.
 */
#include "client/video/qvideolayeractions.h"

#include "client/base/actionmanagerinterface.h"
#include "client/base/adminmanagerinterface.h"
#include "client/base/gridlayoutsettingsinterface.h"
#include "client/base/iconmanagerinterface.h"
#include "client/base/kivinterface.h"
#include "client/base/videodisplayinterface.h"
#include "client/base/videorendererinterface.h"
#include "client/video/qactionvideobutton.h"
#include "client/video/qvideobutton.h"
#include "core/app/qcoretask.h"

#include <QtCore/QMimeData>
#include <QtCore/QMutexLocker>
#include <QtCore/QRecursiveMutex>
#include <QtGui/QCursor>
#include <QtGui/QDrag>
#include <QtGui/QDropEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QWidget>

#include <algorithm>

namespace {

// Keys of four parallel lists in the layout settings: entry i of each describes the same button.
// Changing a key makes layouts stored under the old one load without their buttons.
const QString ColumnsParam = QStringLiteral("columns");
const QString RowsParam = QStringLiteral("rows");
const QString ActionsParam = QStringLiteral("actions");
const QString StylesParam = QStringLiteral("buttonStyles");

const QColor GridDot(Qt::black);
// Colours of the cells under a drag: dark when the button may be dropped there, a faint red when
// canPlace refuses.
const QColor DropFits(0, 0, 0, 196);
const QColor DropRefused(255, 0, 0, 60);

bool isMouseEvent(QEvent *e)
{
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        return true;
    default:
        return false;
    }
}

} // namespace

QVideoLayerActions::QVideoLayerActions(KivInterface *app, QWidget *widget,
                                       VideoDisplayInterfaceEx *display)
    : m_widget(widget),
      m_app(app),
      m_display(display),
      m_renderer(display ? display->renderer() : nullptr)
{
    // The buttons are created here but not initialized; start does that on the video thread. With
    // a null display the table stays empty.
    loadButtons();
}

QVideoLayerActions::~QVideoLayerActions()
{
    // After stop both pointers are null and deleting them does nothing; this matters for a layer
    // destroyed without it.
    delete m_removeTask;
    delete m_placeTask;
    // The buttons are children and go with the layer.
}

// ---------------------------------------------------------------------------
// Cells and the button table (callers hold the display's mutex)

QPoint QVideoLayerActions::cellAt(const QPoint &pos)
{
    // A display without an area gives (-1, -1), which canPlace refuses, and the division by zero
    // is avoided. Otherwise the position is scaled and cut to a whole cell: x = 0 gives column 0
    // and x = width / 2 gives column Columns / 2, rounded down.
    const QSize size = m_display->size();
    if (size.width() <= 0 || size.height() <= 0)
        return QPoint(-1, -1);
    return QPoint(int(Columns * (double(pos.x()) / size.width())),
                  int(Rows * (double(pos.y()) / size.height())));
}

// A button's style is also the number of further cells it covers to its right: 0 takes one cell, 1
// two and 2 three. The table knows just the leftmost cell, so the search looks at the cell itself,
// then one and two to the left. For a style 2 button kept at (3, 1), asking for (5, 1) misses at
// (5, 1) and (4, 1), then finds it and sets stored to (3, 1).
QActionVideoButton *QVideoLayerActions::coveringButton(const QPoint &cell, QPoint *stored) const
{
    QPoint at = cell;
    QActionVideoButton *button = m_buttons.value(at);
    if (!button) {
        at = cell - QPoint(1, 0);
        button = m_buttons.value(at);
        // A button one cell to the left that is too narrow does not end the search.
        if (button && button->style() < 1)
            button = nullptr;
    }
    if (!button) {
        at = cell - QPoint(2, 0);
        button = m_buttons.value(at);
        if (button && button->style() < 2)
            button = nullptr;
    }
    if (button && stored)
        *stored = at;
    return button;
}

// Tells whether the dragged button, or a new one-cell button when none is dragged, fits with its
// leftmost cell here. The dragged button never blocks itself: one of style 2 may move from (2, 0)
// to (3, 0) although it covers that cell now, provided no other button is kept at (4, 0) or (5,
// 0).
bool QVideoLayerActions::canPlace(const QPoint &cell) const
{
    if (cell.x() < 0 || cell.y() < 0)
        return false;
    QActionVideoButton *covering = coveringButton(cell);
    if (covering && covering != m_draggedButton)
        return false;
    if (!m_draggedButton || m_draggedButton->style() == 0)
        return true;
    QActionVideoButton *next = m_buttons.value(cell + QPoint(1, 0));
    if (next && next != m_draggedButton)
        return false;
    if (m_draggedButton->style() == 1)
        return true;
    QActionVideoButton *second = m_buttons.value(cell + QPoint(2, 0));
    return !(second && second != m_draggedButton);
}

void QVideoLayerActions::loadButtons()
{
    GridLayoutSettingsInterface *settings = m_display ? m_display->gridLayoutSettings() : nullptr;
    if (!settings)
        return;
    const QVariantList columns = settings->param(ColumnsParam).toList();
    if (columns.isEmpty())
        return;
    const QVariantList rows = settings->param(RowsParam).toList();
    // Columns, rows and names must agree in length, or no button is loaded at all, since entries
    // could not be matched up. The styles may be shorter; a missing one counts as 0.
    if (rows.size() != columns.size())
        return;
    const QStringList names = settings->param(ActionsParam).toStringList();
    if (names.size() != columns.size())
        return;
    const QVariantList styles = settings->param(StylesParam).toList();
    for (qsizetype i = 0; i < columns.size(); ++i) {
        auto *button = new QActionVideoButton(m_app, names.at(i), this);
        button->setStyle(i < styles.size() ? styles.at(i).toInt() : 0);
        const QPoint cell(columns.at(i).toInt(), rows.at(i).toInt());
        // A later entry for the same cell replaces the earlier one.
        m_buttons.insert(cell, button);
    }
}

void QVideoLayerActions::saveButtons()
{
    GridLayoutSettingsInterface *settings = m_display->gridLayoutSettings();
    if (!settings)
        return;
    QVariantList columns;
    QVariantList rows;
    QStringList names;
    QVariantList styles;
    // Row by row, left to right: the hash's order changes from run to run,
    // and an unchanged layer must save the same lists.
    QList<QPoint> cells = m_buttons.keys();
    // Sorted by row, then column: cells (2, 0), (0, 1), (1, 0) are saved as columns 1, 2, 0 and
    // rows 0, 0, 1.
    std::sort(cells.begin(), cells.end(), [](const QPoint &a, const QPoint &b) {
        return a.y() != b.y() ? a.y() < b.y() : a.x() < b.x();
    });
    for (const QPoint &cell : std::as_const(cells)) {
        const QActionVideoButton *button = m_buttons.value(cell);
        columns.append(cell.x());
        rows.append(cell.y());
        names.append(button->name());
        styles.append(button->style());
    }
    settings->setParam(ColumnsParam, columns);
    settings->setParam(RowsParam, rows);
    settings->setParam(ActionsParam, names);
    settings->setParam(StylesParam, styles);
}

void QVideoLayerActions::releaseLater(QActionVideoButton *button)
{
    // Outside start and stop there is no task and nothing is released here; stop releases the
    // buttons that are still children of the layer, including those already taken out of the
    // table.
    if (!m_removeTask)
        return;
    m_removeTask->setMethod(button, &QActionVideoButton::release);
    m_removeTask->execute();
}

// ---------------------------------------------------------------------------
// Events (GUI thread)

bool QVideoLayerActions::isAdmin() const
{
    // Editing depends on the login, while the grid in paint depends on the display's admin mode;
    // the two are asked separately.
    AdminManagerInterface *admin = m_app ? m_app->admin() : nullptr;
    return admin && admin->isLoggedIn();
}

// Editing comes first; whatever it does not take goes on to the buttons. That is how a quick left
// click by an administrator still reaches the button: press starts a drag, finds it was a click
// and returns false.
bool QVideoLayerActions::layerEvent(QEvent *e)
{
    if (isAdmin()) {
        bool taken = false;
        switch (e->type()) {
        case QEvent::MouseButtonPress:
            taken = press(static_cast<QMouseEvent *>(e));
            break;
        case QEvent::DragEnter:
            // Drag enter and drag move events derive from QDropEvent, so one cast serves them. A
            // leave event does not, and carries no position.
            taken = dragEnter(static_cast<QDropEvent *>(e));
            break;
        case QEvent::DragMove:
            taken = dragMove(static_cast<QDropEvent *>(e));
            break;
        case QEvent::DragLeave:
            taken = dragLeave();
            break;
        case QEvent::Drop:
            taken = drop(static_cast<QDropEvent *>(e));
            break;
        default:
            break;
        }
        if (taken)
            return true;
    }
    return offerToButtons(e);
}

bool QVideoLayerActions::offerToButtons(QEvent *e)
{
    // The buttons handle mouse events only.
    if (!isMouseEvent(e))
        return false;
    QMutexLocker locker(m_display->mutex());
    for (QActionVideoButton *button : std::as_const(m_buttons)) {
        if (button->event(e))
            return true;
    }
    return false;
}

// A left press starts a drag at once and does not return until it is over; drop, called from
// within the drag's event loop, decides through m_quickClick whether it was a click after all.
bool QVideoLayerActions::press(QMouseEvent *e)
{
    QMutexLocker locker(m_display->mutex());
    const QPoint cell = cellAt(e->position().toPoint());
    // The leftmost cell, which is the key in the table and may lie left of the cell pressed.
    QPoint stored;
    QActionVideoButton *button = coveringButton(cell, &stored);
    if (!button)
        return false;
    if (e->button() == Qt::RightButton) {
        locker.unlock();
        showMenu(stored, button);
        return true;
    }
    if (e->button() != Qt::LeftButton)
        return false;
    m_quickClick = false;
    m_pressTimer.start();
    // startDrag locks and unlocks the mutex itself. Held here as well, it would stay locked during
    // the drag and placeDropped on the video thread would have to wait.
    locker.unlock();
    startDrag(stored, button);
    locker.relock();
    // A valid timer means a drag begun by a press on this layer. Left running, it could make a
    // later drop from elsewhere count as a quick click.
    m_pressTimer.invalidate();
    // A short click dropped at once goes on to the button, which runs it.
    return !m_quickClick;
}

void QVideoLayerActions::startDrag(const QPoint &cell, QActionVideoButton *button)
{
    QMutexLocker locker(m_display->mutex());
    m_draggedButton = button;
    m_draggedCell = cell;
    auto *data = new QMimeData;
    // The action's name is all that travels with the drag; dragEnter checks it, and the display
    // that gets the drop builds its own button from it.
    data->setText(button->name());
    auto *drag = new QDrag(m_widget ? static_cast<QObject *>(m_widget) : this);
    drag->setMimeData(data);
    drag->setPixmap(button->icon().pixmap(QSize(24, 24), QIcon::Normal, QIcon::Off));
    drag->setHotSpot(QPoint(12, 12));
    m_droppedHere = false;
    locker.unlock();
    const Qt::DropAction result = runDrag(drag);
    locker.relock();
    // The drag was abandoned, or drop refused it or took it for a click. The table is unchanged,
    // but dragMove may have hidden the button. After a drop on this layer neither branch applies,
    // as drop has already moved and saved it.
    if (result == Qt::IgnoreAction) {
        button->videoButton()->setVisible(true);
    } else if (!m_droppedHere) {
        // Dropped on another target (another display): it lives there now.
        if (m_buttons.value(m_draggedCell) == button)
            m_buttons.remove(m_draggedCell);
        releaseLater(button);
        saveButtons();
    }
    m_draggedButton = nullptr;
    m_draggedCell = QPoint(0, 0);
    // The drag system may still hold it until its loop has unwound.
    drag->deleteLater();
}

Qt::DropAction QVideoLayerActions::runDrag(QDrag *drag)
{
    return drag->exec(Qt::CopyAction | Qt::MoveAction);
}

bool QVideoLayerActions::dragEnter(QDropEvent *e)
{
    const QMimeData *data = e->mimeData();
    ActionManagerInterface *actions = m_app ? m_app->actions() : nullptr;
    if (!data || !data->hasFormat(QStringLiteral("text/plain")) || !actions)
        return false;
    const QString text = data->text();
    // Cameras belong to the channel editor below.
    if (!actions->contains(text) || text.contains(QStringLiteral("video.")))
        return false;
    QMutexLocker locker(m_display->mutex());
    // Opens the way for dragMove, dragLeave and drop, which ignore a drag that was not accepted
    // here. Whether the cell is free is not asked yet; that is decided at the drop.
    m_dragOver = true;
    m_hoverCell = cellAt(e->position().toPoint());
    e->acceptProposedAction();
    return true;
}

bool QVideoLayerActions::dragMove(QDropEvent *e)
{
    QMutexLocker locker(m_display->mutex());
    if (!m_dragOver)
        return false;
    m_hoverCell = cellAt(e->position().toPoint());
    // The dragged button disappears from its old place until drop or startDrag shows it again.
    if (m_draggedButton && m_draggedButton->videoButton()->isVisible())
        m_draggedButton->videoButton()->setVisible(false);
    e->acceptProposedAction();
    return true;
}

bool QVideoLayerActions::dragLeave()
{
    QMutexLocker locker(m_display->mutex());
    if (!m_dragOver)
        return false;
    m_dragOver = false;
    return true;
}

bool QVideoLayerActions::drop(QDropEvent *e)
{
    QMutexLocker locker(m_display->mutex());
    if (!m_dragOver)
        return false;
    m_dragOver = false;
    if (m_pressTimer.isValid() && m_pressTimer.elapsed() < QuickClickMs) {
        m_quickClick = true;
        // The ignored action makes the drag end as Qt::IgnoreAction, so startDrag keeps the button
        // where it was, and press then passes the click on. The event itself counts as taken.
        e->setDropAction(Qt::IgnoreAction);
        return true;
    }
    m_hoverCell = cellAt(e->position().toPoint());
    if (!canPlace(m_hoverCell)) {
        e->setDropAction(Qt::IgnoreAction);
        return true;
    }
    if (m_draggedButton) {
        // The old entry goes before the new one is made: for a drop on the button's own cell the
        // other order would remove it from the table.
        if (m_buttons.value(m_draggedCell) == m_draggedButton)
            m_buttons.remove(m_draggedCell);
        m_buttons.insert(m_hoverCell, m_draggedButton);
        m_draggedButton->videoButton()->setVisible(true);
    } else {
        // From the action tree or from another display.
        m_buttons.insert(m_hoverCell, new QActionVideoButton(m_app, e->mimeData()->text(), this));
    }
    saveButtons();
    // Tells startDrag, still waiting in runDrag, that the button stayed on this display and must
    // not be removed.
    m_droppedHere = true;
    locker.unlock();
    // placeDropped gives the button its geometry and initializes a new one on the video thread.
    // Without the task, before start, this is left to start.
    if (m_placeTask)
        m_placeTask->execute();
    return true;
}

void QVideoLayerActions::showMenu(const QPoint &cell, QActionVideoButton *button)
{
    QMutexLocker locker(m_display->mutex());
    QMenu menu(m_widget);
    QAction *iconOnly = menu.addAction(tr("Icon only"));
    QAction *textOnly = nullptr;
    QAction *iconAndText = nullptr;
    // Only styles that do not run into a neighbour are offered.
    if (!m_buttons.contains(cell + QPoint(1, 0))) {
        // With a neighbour two cells to the right, "Text only" (two cells) is still offered but
        // "Icon and text" (three) is not.
        textOnly = menu.addAction(tr("Text only"));
        if (!m_buttons.contains(cell + QPoint(2, 0)))
            iconAndText = menu.addAction(tr("Icon and text"));
    }
    // The index is the style number; a style that does not fit stays null and cannot match the
    // chosen action.
    QAction *styles[3] = {iconOnly, textOnly, iconAndText};
    for (int s = 0; s < 3; ++s) {
        if (styles[s]) {
            styles[s]->setCheckable(true);
            styles[s]->setChecked(button->style() == s);
        }
    }
    menu.addSeparator();
    IconManagerInterface *icons = m_app ? m_app->icons() : nullptr;
    QAction *remove = menu.addAction(icons ? icons->icon(QStringLiteral("close"), 0) : QIcon(),
                                     tr("Remove this action"));

    // The menu runs its own event loop, during which the video thread must be able to take the
    // mutex.
    locker.unlock();
    QAction *chosen = runMenu(&menu);
    locker.relock();
    if (!chosen)
        return;
    for (int s = 0; s < 3; ++s) {
        if (chosen == styles[s]) {
            button->setStyle(s);
            saveButtons();
            return;
        }
    }
    if (chosen != remove)
        return;
    locker.unlock();
    const bool confirmed = askRemoval();
    locker.relock();
    // The table may have changed while the question was open, so the button is removed only if it
    // is still at this cell.
    if (!confirmed || m_buttons.value(cell) != button)
        return;
    m_buttons.remove(cell);
    releaseLater(button);
    saveButtons();
}

QAction *QVideoLayerActions::runMenu(QMenu *menu)
{
    return menu->exec(QCursor::pos());
}

bool QVideoLayerActions::askRemoval()
{
    QMessageBox box(QMessageBox::Question, tr("Remove action"),
                    tr("Do you really want to delete this action?"),
                    QMessageBox::Ok | QMessageBox::Cancel, nullptr,
                    Qt::Dialog | Qt::WindowStaysOnTopHint);
    return box.exec() == QMessageBox::Ok;
}

QList<QAction *> QVideoLayerActions::actions(const QPoint &, int)
{
    return {};
}

// ---------------------------------------------------------------------------
// Video thread

void QVideoLayerActions::updateCellSize(const QSize &size)
{
    m_cellWidth = double(size.width()) / Columns;
    m_cellHeight = double(size.height()) / Rows;
}

void QVideoLayerActions::placeButton(const QPoint &cell, QActionVideoButton *button)
{
    // Cell sizes keep their fractions and are cut here, so the error does not add up along a row:
    // with cells 83.3 pixels wide, column 10 starts at 833, not 830. The size passed is that of
    // one cell, whatever the style.
    button->setGeometry(QPoint(int(cell.x() * m_cellWidth), int(cell.y() * m_cellHeight)),
                        QSize(int(m_cellWidth), int(m_cellHeight)));
}

void QVideoLayerActions::start(IfTaskScheduler *videoScheduler)
{
    // Kept for placeDropped, which initializes buttons added later.
    m_videoQueue = videoScheduler;
    if (videoScheduler) {
        m_removeTask = new QCoreTask(videoScheduler);
        m_placeTask = new QCoreTask(videoScheduler);
        m_placeTask->setMethod(this, &QVideoLayerActions::placeDropped);
    }
    // The cell size must be known before the first placeButton below.
    updateCellSize(m_widget ? m_widget->size() : m_display->size());
    for (auto it = m_buttons.cbegin(); it != m_buttons.cend(); ++it) {
        it.value()->init(m_videoQueue, m_display->frameCounter(), m_renderer);
        placeButton(it.key(), it.value());
        it.value()->videoButton()->setVisible(true);
    }
}

void QVideoLayerActions::placeDropped()
{
    QMutexLocker locker(m_display->mutex());
    QActionVideoButton *button = m_buttons.value(m_hoverCell);
    if (!button)
        return;
    const QPoint cell = m_hoverCell;
    locker.unlock();
    // A button moved within the layer is initialized already; one made by drop is not.
    if (!button->isInitialized())
        button->init(m_videoQueue, m_display->frameCounter(), m_renderer);
    placeButton(cell, button);
    button->videoButton()->setVisible(true);
}

void QVideoLayerActions::frame(int, IfFrame *) {}

void QVideoLayerActions::paint()
{
    const bool admin = m_display->isAdminMode();
    if (admin && m_renderer) {
        // One dot at each inner crossing of the grid; the outer edges get none.
        for (int column = 1; column < Columns; ++column) {
            for (int row = 1; row < Rows; ++row)
                m_renderer->fillRect(QRectF(column * m_cellWidth, row * m_cellHeight, 1, 1),
                                     GridDot);
        }
        // While releasing the button would still count as a click, no target is shown, so a plain
        // click does not flash one.
        const bool ownQuickDrag = m_draggedButton && m_pressTimer.isValid()
            && m_pressTimer.elapsed() < QuickClickMs;
        if (m_dragOver && !ownQuickDrag) {
            // As wide as the button will be: style 2 marks three cells, an action from elsewhere
            // one.
            const int span = m_draggedButton ? m_draggedButton->style() + 1 : 1;
            const QRectF target(m_hoverCell.x() * m_cellWidth, m_hoverCell.y() * m_cellHeight,
                                m_cellWidth * span, m_cellHeight);
            m_renderer->fillRect(target, canPlace(m_hoverCell) ? DropFits : DropRefused);
        }
    }
    for (QActionVideoButton *button : std::as_const(m_buttons)) {
        // A button just dropped may be in the table before placeDropped has initialized it.
        if (button->isInitialized())
            button->videoButton()->paint();
    }
}

void QVideoLayerActions::geometryChanged()
{
    // Cells are independent of the picture's size, so a resize moves the buttons but leaves the
    // stored layout as it is.
    updateCellSize(m_display->size());
    for (auto it = m_buttons.cbegin(); it != m_buttons.cend(); ++it)
        placeButton(it.key(), it.value());
}

void QVideoLayerActions::tilesChanged() {}

void QVideoLayerActions::stop()
{
    // Removed buttons too: a release still waiting in the task holder may
    // have been replaced by a later one.
    const QList<QActionVideoButton *> all = findChildren<QActionVideoButton *>(
        QString(), Qt::FindDirectChildrenOnly);
    for (QActionVideoButton *button : all)
        button->release();
    delete m_removeTask;
    // Null tells releaseLater and drop that nothing can be queued any more.
    m_removeTask = nullptr;
    delete m_placeTask;
    m_placeTask = nullptr;
}

// Adds the whole display to the region when anything this layer shows may have changed, and
// returns true just while a button is animating; a single change needs no more than the region.
bool QVideoLayerActions::damage(QRegion *region)
{
    bool animating = false;
    bool repainted = false;
    for (QActionVideoButton *button : std::as_const(m_buttons)) {
        // The call stands left of the || so that it is made for every button, even after one has
        // reported a repaint.
        repainted = button->takeRepainted() || repainted;
        animating = animating || (button->isInitialized() && button->videoButton()->isAnimating());
    }
    // What paint depends on besides the buttons' own look. Compared with the last call, it also
    // catches changes no button reports, such as a removed button or a drag that moved to another
    // cell.
    auto seen = std::make_tuple(m_display->isAdminMode(), m_dragOver, m_hoverCell, m_buttons.keys());
    const bool changed = seen != m_seen;
    m_seen = std::move(seen);
    if (animating || repainted || changed)
        *region += QRect(QPoint(0, 0), m_display->size());
    return animating;
}

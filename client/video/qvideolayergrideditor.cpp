/*
 * Lets a logged-in administrator resize the areas of the shown layout by dragging their right
 * side, bottom side or corner. A press on a grip opens an edit, moves snap the dragged side to
 * grid lines and keep the cells the settings accept, and the release writes the last accepted
 * cells. Leaving the widget drops the edit unwritten. The grip, area and cells form the edit
 * state, with NoGrip and -1 meaning that none is open. Meanwhile paint draws a green frame that
 * glides to each new position, and damage reports where it was and where it is.
 */
#include "client/video/qvideolayergrideditor.h"

#include "client/base/adminmanagerinterface.h"
#include "client/base/gridlayoutsettingsinterface.h"
#include "client/base/kivinterface.h"
#include "client/base/videodisplayinterface.h"
#include "client/base/videorendererinterface.h"

#include <QtCore/QMutexLocker>
#include <QtCore/QRecursiveMutex>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QWidget>

namespace {

// Ticks the frame takes to follow the dragged side to a new grid line.
constexpr qint64 FrameMoveTicks = 10;

const QColor FrameFill(0, 255, 0, 32);
const QColor FrameLine(0, 255, 0, 128);

} // namespace

// The settings are looked up once and stay null if they lack the editing interface. press refuses
// to open an edit then, which is why move and release use them during an edit without a test.
QVideoLayerGridEditor::QVideoLayerGridEditor(KivInterface *app, QWidget *widget,
                                             VideoDisplayInterfaceEx *display)
    : m_app(app),
      m_widget(widget),
      m_renderer(display ? display->renderer() : nullptr),
      m_display(display),
      m_settings(display ? dynamic_cast<GridLayoutSettingsInterfaceEx *>(
                               display->gridLayoutSettings())
                         : nullptr)
{
}

QVideoLayerGridEditor::~QVideoLayerGridEditor() = default;

// QRect's right and bottom are the last pixels inside. For a tile at 0,0 of 100 by 100 the grip
// covers 97 to 106 both ways, so it reaches into the neighbouring tiles.
QRect QVideoLayerGridEditor::cornerGrip(const QRect &r)
{
    return QRect(r.right() - 2, r.bottom() - 2, 10, 10);
}

// For the same 100 pixel wide tile this strip covers x 97 to 101: three pixels inside the tile and
// two beyond it.
QRect QVideoLayerGridEditor::rightGrip(const QRect &r)
{
    return QRect(r.right() - 2, r.top(), 5, r.height());
}

QRect QVideoLayerGridEditor::bottomGrip(const QRect &r)
{
    return QRect(r.left(), r.bottom() - 2, r.width(), 5);
}

int QVideoLayerGridEditor::gripAt(int tile, const QPoint &pos)
{
    const QRect r = m_display->tileRect(tile);
    // A cell covered by a larger area has no rectangle of its own; its
    // "corner" would sit at the widget's top-left and steal presses there.
    if (r.isNull())
        return NoGrip;
    // The corner must be tested first, because both edge strips overlap it: at 98,98 of a 100 by
    // 100 tile all three grips match.
    if (cornerGrip(r).contains(pos))
        return Corner;
    if (rightGrip(r).contains(pos))
        return RightEdge;
    if (bottomGrip(r).contains(pos))
        return BottomEdge;
    return NoGrip;
}

bool QVideoLayerGridEditor::isAdmin() const
{
    AdminManagerInterface *admin = m_app ? m_app->admin() : nullptr;
    return admin && admin->isLoggedIn();
}

bool QVideoLayerGridEditor::layerEvent(QEvent *e)
{
    // Held for the whole handler, so the helpers below use the display and the edit state without
    // locking themselves.
    QMutexLocker locker(m_display->mutex());
    switch (e->type()) {
    case QEvent::MouseButtonPress:
        return press(static_cast<QMouseEvent *>(e));
    case QEvent::MouseButtonRelease:
        return release();
    case QEvent::MouseMove:
        return move(static_cast<QMouseEvent *>(e));
    case QEvent::Leave:
        return leave();
    default:
        return false;
    }
}

bool QVideoLayerGridEditor::press(QMouseEvent *e)
{
    // Without the editing face of the settings there is nothing to write to.
    if (!isAdmin() || !m_settings || m_display->tileCount() < 1)
        return false;
    const QPoint pos = e->position().toPoint();
    const int count = m_display->tileCount();
    // Grips of neighbouring tiles can overlap; the lowest tile index wins, here and in the hover
    // search of move.
    for (int tile = 0; tile < count; ++tile) {
        const int grip = gripAt(tile, pos);
        if (grip == NoGrip)
            continue;
        m_grip = grip;
        setGripCursor(grip);
        // The edit is kept in grid cells; pixels serve only for the frame.
        m_editCells = m_display->areaRect(tile);
        m_editArea = tile;
        // Set without animation, so the frame appears on the area at once instead of gliding in.
        m_editFrame.setValue(m_display->cellToPixelRect(m_editCells));
        return true;
    }
    return false;
}

bool QVideoLayerGridEditor::move(QMouseEvent *e)
{
    const QPoint pos = e->position().toPoint();
    // An open edit takes the moves for itself; the hover search further down runs only without
    // one.
    if (m_grip != NoGrip) {
        QRect cells = m_editCells;
        const QSize size = m_display->size();
        const QSize grid = m_display->gridSize();
        // No size yet: no grid line to snap to.
        if (size.width() <= 0 || size.height() <= 0)
            return true;
        if (m_grip == RightEdge || m_grip == Corner)
            cells.setRight(int(double(pos.x()) * grid.width() / size.width() + 0.5) - 1);
        if (m_grip == BottomEdge || m_grip == Corner)
            cells.setBottom(int(double(pos.y()) * grid.height() / size.height() + 0.5) - 1);
        // A side dragged onto or past the opposite one makes the rectangle invalid and is ignored,
        // so an area keeps at least one cell each way.
        if (!cells.isValid() || cells == m_editCells)
            return true;
        // Refused cells leave the last accepted ones in place, and those are what release writes.
        if (m_settings->checkRect(m_editArea, cells)) {
            m_editCells = cells;
            m_editFrame.animateTo(m_display->cellToPixelRect(cells), FrameMoveTicks);
        }
        return true;
    }

    if (!isAdmin() || m_display->tileCount() < 1)
        return false;
    const int count = m_display->tileCount();
    for (int tile = 0; tile < count; ++tile) {
        const int grip = gripAt(tile, pos);
        // Each miss clears a cursor left by an earlier hover; a hit on a later tile sets it again
        // before returning.
        if (grip == NoGrip) {
            unsetGripCursor();
            continue;
        }
        setGripCursor(grip);
        return true;
    }
    return false;
}

bool QVideoLayerGridEditor::release()
{
    if (m_grip == NoGrip)
        return false;
    // Copied first because endEdit clears both. After a press without a move these are the area's
    // unchanged cells.
    const int area = m_editArea;
    const QRect cells = m_editCells;
    endEdit();
    // The settings emit their grid change after releasing their own lock;
    // the display only marks its tiles dirty on it.
    m_settings->setRect(area, cells);
    return true;
}

bool QVideoLayerGridEditor::leave()
{
    if (m_editArea != -1)
        endEdit();
    return true;
}

// Shared end of an edit, written or dropped: afterwards the next move is treated as a hover again.
void QVideoLayerGridEditor::endEdit()
{
    m_grip = NoGrip;
    m_editArea = -1;
    m_editCells = QRect();
    unsetGripCursor();
    m_editFrame.reset();
}

// The cursor is only a hint: without a widget the edit works the same.
void QVideoLayerGridEditor::setGripCursor(int grip)
{
    if (!m_widget)
        return;
    switch (grip) {
    case RightEdge:
        m_widget->setCursor(Qt::SizeHorCursor);
        break;
    case BottomEdge:
        m_widget->setCursor(Qt::SizeVerCursor);
        break;
    case Corner:
        m_widget->setCursor(Qt::SizeFDiagCursor);
        break;
    default:
        break;
    }
}

void QVideoLayerGridEditor::unsetGripCursor()
{
    if (m_widget)
        m_widget->unsetCursor();
}

QList<QAction *> QVideoLayerGridEditor::actions(const QPoint &, int)
{
    return {};
}

void QVideoLayerGridEditor::start(IfTaskScheduler *)
{
    // With the display's frame counter as clock, FrameMoveTicks counts frames. The curve starts
    // fast and slows towards the target.
    m_editFrame.setClock(m_display->frameCounter());
    m_editFrame.setEasingCurve(QEasingCurve::OutCirc);
}

void QVideoLayerGridEditor::frame(int, IfFrame *) {}

void QVideoLayerGridEditor::paint()
{
    const QRectF r = m_editFrame.value();
    if (r.isNull() || !m_renderer)
        return;
    m_renderer->fillRect(r, FrameFill);
    m_renderer->drawRect(r, FrameLine);
    // Together with the line above and the one below, this makes an outline three lines thick; the
    // outermost lies one pixel outside the frame, which damage allows for.
    m_renderer->drawRect(r.adjusted(1, 1, -1, -1), FrameLine);
    m_renderer->drawRect(r.adjusted(-1, -1, 1, 1), FrameLine);
}

void QVideoLayerGridEditor::geometryChanged() {}

void QVideoLayerGridEditor::tilesChanged() {}

// The layer creates no texture or task in start, so there is nothing to free.
void QVideoLayerGridEditor::stop() {}

bool QVideoLayerGridEditor::damage(QRegion *region)
{
    const QRectF frame = m_editFrame.value();
    const bool animating = m_editFrame.isAnimating();
    // The comparison covers changes without animation, such as the frame vanishing when an edit
    // ends: its old place needs one more repaint. Both old and new places are added, to erase one
    // and draw the other.
    if (animating || frame != m_drawnFrame) {
        // The outermost line lies a pixel outside the frame.
        for (const QRectF &r : {m_drawnFrame, frame}) {
            // A null rectangle must be skipped before widening, which would turn it into a 2 by 2
            // patch at the origin.
            if (!r.isNull())
                *region += videoOutlineReach(r.adjusted(-1, -1, 1, 1));
        }
    }
    m_drawnFrame = frame;
    return animating;
}

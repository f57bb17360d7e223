/*
 * Lays out a central view with left, right and bottom panels that slide over it or dock beside it.
 * Panel state flows through layoutGeometry() into rectangles for the panels, buttons and centre;
 * nothing is laid out before the first resize event. Mouse signals from the application object
 * drive the rest: hover moves show panels, schedule hide checks and set the resize flags, a press
 * arms the drag, and a release finishes it. The m_resizing flags tie these steps together, and
 * each set flag stands for one override cursor.
 */
#include "client/views/qmainviewbase.h"

#include "client/base/adminmanagerinterface.h"
#include "client/base/kivinterface.h"
#include "client/base/settingsinterface.h"
#include "client/base/viewmanagerinterface.h"
#include "client/views/qmainviewpanel.h"
#include "client/views/qmainviewpanelgeometry.h"

#include <QtCore/QTimer>
#include <QtGui/QCursor>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QMenu>
#include <QtWidgets/QRubberBand>
#include <QtWidgets/QToolButton>

namespace {

// True when the widget or one of its ancestors is a pop-up menu or a dialog:
// the pointer over them moves no panel.
bool isInMenuOrDialog(QWidget *widget)
{
    // The walk starts at the widget itself and also passes from a window to its parent, so a child
    // window opened by a dialog counts too. A null widget gives false.
    for (QWidget *w = widget; w; w = w->parentWidget()) {
        if (qobject_cast<QMenu *>(w) || qobject_cast<QDialog *>(w))
            return true;
    }
    return false;
}

// The header is matched by its class name as a string, so renaming that class would make this test
// fail without a compile error.
bool isInPanelOrHeader(QWidget *widget)
{
    for (QWidget *w = widget; w; w = w->parentWidget()) {
        if (qobject_cast<QMainViewPanel *>(w) || w->inherits("QMainViewHeader"))
            return true;
    }
    return false;
}

// A panel's frame in global coordinates.
QRect globalFrame(const QWidget *panel)
{
    return QRect(panel->mapToGlobal(QPoint(0, 0)), panel->frameGeometry().size());
}

} // namespace

QMainViewBase::QMainViewBase(KivInterface *application, const QString &id,
                             LocalSettingsInterface *localSettings,
                             GlobalSettingsInterface *globalSettings,
                             const QContextData &contextData, int archiveMode, QWidget *parent)
    : QViewWidget(application, id, localSettings, globalSettings, contextData, parent)
{
    // Set before the centre and the panels are created, because each of them is built from
    // context().flatten().
    context().setArchMode(archiveMode);

    ViewManagerInterface *views = application ? application->views() : nullptr;
    if (views) {
        m_centralView = views->createView(
            this, QStringLiteral("WindowMainView"),
            localSettings ? localSettings->childSettings(QStringLiteral("central")) : nullptr,
            globalSettings ? globalSettings->childSettings(QStringLiteral("central")) : nullptr,
            context().flatten());
    }
    if (!m_centralView) {
        // Without a grid view the panels still work around an empty centre.
        m_centralView = new QWidget(this);
        m_centralView->setObjectName(QStringLiteral("MissingCentralView"));
    }

    // Qt stacks later children above earlier ones, so the panels created after these buttons cover
    // them where they overlap.
    m_leftButton = createButton(QStringLiteral("LeftPanelButton"), Qt::RightArrow);
    m_rightButton = createButton(QStringLiteral("RightPanelButton"), Qt::LeftArrow);
    m_bottomButton = createButton(QStringLiteral("BottomPanelButton"), Qt::UpArrow);
    connect(m_leftButton, &QToolButton::released, this, &QMainViewBase::showLeftPanel);
    connect(m_rightButton, &QToolButton::released, this, &QMainViewBase::showRightPanel);
    connect(m_bottomButton, &QToolButton::released, this, &QMainViewBase::showBottomPanel);

    m_leftPanel = createPanel(QStringLiteral("left"));
    m_rightPanel = createPanel(QStringLiteral("right"));
    m_bottomPanel = createPanel(QStringLiteral("bottom"));
    // A side panel covers the bottom panel where they meet.
    m_bottomPanel->stackUnder(m_leftPanel);

    m_leftBand = createBand();
    m_rightBand = createBand();
    m_bottomBand = createBand();

    // The interface type is cast across to QObject because the signals belong to the object behind
    // it. These connections are matched by text at run time: changing a slot's name or parameters
    // still compiles, but the connection then fails. A null application simply skips them.
    if (auto *kiv = dynamic_cast<QObject *>(application)) {
        connect(kiv, SIGNAL(mouseMoved(QWidget *, QMouseEvent *)), this,
                SLOT(onMouseMoved(QWidget *, QMouseEvent *)));
        connect(kiv, SIGNAL(mousePressed(QWidget *, QMouseEvent *)), this,
                SLOT(onMousePressed(QWidget *, QMouseEvent *)));
        connect(kiv, SIGNAL(mouseReleased(QWidget *, QMouseEvent *)), this,
                SLOT(onMouseReleased(QWidget *, QMouseEvent *)));
        connect(kiv, SIGNAL(mouseDragMoved(QWidget *, QDragMoveEvent *)), this,
                SLOT(onMouseDragMoved(QWidget *, QDragMoveEvent *)));
    }
    if (auto *admin = dynamic_cast<QObject *>(application ? application->admin() : nullptr))
        connect(admin, SIGNAL(loginChanged(bool)), this, SLOT(onAdminloginChanged(bool)));

    // Comes after the centre, buttons and panels exist, since a dockedChanged signal from here on
    // leads to updateWidgetsGeometry(), which uses them all once the view is sized.
    m_rightPanel->restorePanelGeometry();
    m_leftPanel->restorePanelGeometry();
    m_bottomPanel->restorePanelGeometry();
}

QMainViewBase::~QMainViewBase()
{
    // The override cursor is application-wide: give back what is still set.
    for (bool resizing : {m_resizingLeft, m_resizingRight, m_resizingBottom}) {
        if (resizing)
            QApplication::restoreOverrideCursor();
    }
}

QToolButton *QMainViewBase::createButton(const QString &name, Qt::ArrowType arrow)
{
    auto *button = new QToolButton(this);
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setArrowType(arrow);
    button->setAutoFillBackground(true);
    button->hide();
    return button;
}

// The side name yields both identifiers: "left" gives the id "MainViewPanel.left" and the settings
// group "leftPanel". Another side name would therefore read and write different settings. Missing
// settings are passed on as null.
QMainViewPanel *QMainViewBase::createPanel(const QString &side)
{
    const QString group = side + QStringLiteral("Panel");
    auto *panel
        = new QMainViewPanel(application(), QStringLiteral("MainViewPanel.") + side,
                             localSettings() ? localSettings()->childSettings(group) : nullptr,
                             globalSettings() ? globalSettings()->childSettings(group) : nullptr,
                             context().flatten(), this);
    connect(panel, &QMainViewPanel::dockedChanged, this, &QMainViewBase::updateWidgetsGeometry);
    return panel;
}

QRubberBand *QMainViewBase::createBand()
{
    auto *band = new QRubberBand(QRubberBand::Line, this);
    band->hide();
    return band;
}

// The limit follows the current view width, so the result is asked for anew each time and must not
// be kept across a resize.
int QMainViewBase::leftPanelWidth() const
{
    return m_leftPanel->panelWidth(QMainViewPanelGeometry::maximumExtent(width()));
}

int QMainViewBase::rightPanelWidth() const
{
    return m_rightPanel->panelWidth(QMainViewPanelGeometry::maximumExtent(width()));
}

int QMainViewBase::bottomPanelHeight() const
{
    return m_bottomPanel->panelHeight(QMainViewPanelGeometry::maximumExtent(height()));
}

// Takes a snapshot of the view size and of each panel's hidden, docked and extent values. It does
// not follow later changes, so call it again after a panel has been resized, shown or hidden.
QMainViewPanelGeometry QMainViewBase::layoutGeometry() const
{
    return QMainViewPanelGeometry(
        size(), {m_leftPanel->isPanelHidden(), m_leftPanel->isDocked(), leftPanelWidth()},
        {m_rightPanel->isPanelHidden(), m_rightPanel->isDocked(), rightPanelWidth()},
        {m_bottomPanel->isPanelHidden(), m_bottomPanel->isDocked(), bottomPanelHeight()});
}

// Returns global coordinates, and a replacement m_cursorSource must do so too, because the callers
// compare the result with rectangles moved into global coordinates.
QPoint QMainViewBase::cursorPosition() const
{
    return m_cursorSource ? m_cursorSource() : QCursor::pos();
}

// ---- layout ----

void QMainViewBase::resizeEvent(QResizeEvent *event)
{
    QViewWidget::resizeEvent(event);
    // Must be set before the layout call, which returns at once while it is false.
    m_sized = true;
    updateWidgetsGeometry();
}

void QMainViewBase::updateWidgetsGeometry()
{
    // Before its first resize event the view is not at its real size (a tab
    // view made when its tab is first chosen is still 100 x 30), and a layout
    // would store that size's panels; that event lays the view out.
    if (!m_sized)
        return;
    // The panels go first because the buttons and the centre are placed from a fresh
    // layoutGeometry(), which reads the panels' state.
    layoutSidePanels();
    layoutPanelButtons();
    updateCentralWidgetGeometry();
}

void QMainViewBase::layoutSidePanels()
{
    m_leftPanel->setPanelGeometry(layoutGeometry().leftPanelRect());
    m_rightPanel->setPanelGeometry(layoutGeometry().rightPanelRect());
    layoutBottomPanel();
}

// Separate from the side panels so that the end of a side drag can refit the bottom panel alone.
void QMainViewBase::layoutBottomPanel()
{
    m_bottomPanel->setPanelGeometry(layoutGeometry().bottomPanelRect());
}

void QMainViewBase::layoutPanelButtons()
{
    const QMainViewPanelGeometry geometry = layoutGeometry();
    m_leftButton->setGeometry(geometry.leftButtonRect());
    m_rightButton->setGeometry(geometry.rightButtonRect());
    m_bottomButton->setGeometry(geometry.bottomButtonRect());
}

// Tells whether the centre must leave room for a panel's button. An empty, undocked panel reserves
// nothing for an ordinary user, but does once an administrator logs in, who also gets its button.
// In automatic mode no room is reserved.
bool QMainViewBase::reservesButton(const QMainViewPanel *panel) const
{
    return !m_automaticPanels && !panel->isDocked()
        && (!panel->isEmpty() || isAdminLoggedIn(application()));
}

void QMainViewBase::updateCentralWidgetGeometry()
{
    m_centralView->setGeometry(layoutGeometry().centralRect(
        reservesButton(m_leftPanel), reservesButton(m_rightPanel), reservesButton(m_bottomPanel)));
}

void QMainViewBase::updatePanelButtons()
{
    const bool logged = isAdminLoggedIn(application());
    m_leftButton->setVisible(!m_automaticPanels && (logged || !m_leftPanel->isEmpty()));
    m_rightButton->setVisible(!m_automaticPanels && (logged || !m_rightPanel->isEmpty()));
    m_bottomButton->setVisible(!m_automaticPanels && (logged || !m_bottomPanel->isEmpty()));
}

// The mode must be stored first: both calls below read it, one for button visibility and the other
// for the room the centre leaves to the buttons.
void QMainViewBase::setAutoShowPanels(bool enable)
{
    m_automaticPanels = enable;
    updatePanelButtons();
    updateWidgetsGeometry();
}

void QMainViewBase::onAdminloginChanged(bool)
{
    // In automatic mode the buttons are hidden and reserve no room whatever the login is, so there
    // is nothing to update.
    if (m_automaticPanels)
        return;
    updatePanelButtons();
    updateWidgetsGeometry();
}

// ---- automatic panels ----

void QMainViewBase::onMouseMoved(QWidget *widget, QMouseEvent *event)
{
    // Each view is connected to the same application object, so a view on a tab that is not shown
    // has to ignore the signal.
    if (!isVisible() || !event)
        return;
    const QPoint p = mapFromGlobal(event->globalPosition().toPoint());
    // Hover and drag are kept apart. The resize flags change during hover moves and stay fixed
    // while a button is held, so a drag goes on even when the pointer runs out of the narrow
    // resize strip.
    if (event->buttons() == Qt::NoButton && !isInMenuOrDialog(widget)) {
        onMouseEvent(widget, event->position().toPoint());
        updateResizeCursor(p);
        return;
    }
    if (m_leftButtonDown)
        dragResizePanel(p);
}

void QMainViewBase::onMouseDragMoved(QWidget *widget, QDragMoveEvent *event)
{
    if (!isVisible() || !event || isInMenuOrDialog(widget))
        return;
    // Drag-and-drop moves can show and hide panels like hover moves, but leave the resize cursor
    // and flags alone.
    onMouseEvent(widget, event->position().toPoint());
}

// `pos` is relative to `widget`, so it goes through global coordinates to reach this view's own.
// Leaving a panel starts a delayed check in either mode, while showing a panel by pointer happens
// in automatic mode alone.
void QMainViewBase::onMouseEvent(QWidget *widget, const QPoint &pos)
{
    if (!widget)
        return;
    const QPoint p = mapFromGlobal(widget->mapToGlobal(pos));
    // The check looks at the cursor again when the timer fires, so a pointer that has come back in
    // time keeps the panel open. Several timers may be pending; once the panel is hidden the later
    // ones return early. Passing `this` cancels them if the view is destroyed.
    if (!m_leftPanel->isPanelHidden() && !m_leftPanel->frameGeometry().contains(p))
        QTimer::singleShot(HideCheckDelayMs, this, &QMainViewBase::checkIfHideLeftPanel);
    if (!m_rightPanel->isPanelHidden() && !m_rightPanel->frameGeometry().contains(p))
        QTimer::singleShot(HideCheckDelayMs, this, &QMainViewBase::checkIfHideRightPanel);
    if (!m_bottomPanel->isPanelHidden() && !m_bottomPanel->frameGeometry().contains(p))
        QTimer::singleShot(HideCheckDelayMs, this, &QMainViewBase::checkIfHideBottomPanel);
    // A pointer over a panel or the header opens no further panel, even where a show strip lies
    // beneath it.
    if (isInPanelOrHeader(widget) || !m_automaticPanels)
        return;
    checkIfShowLeftPanel();
    checkIfShowRightPanel();
    checkIfShowBottomPanel();
}

// Runs from the timer, so the panel may have been hidden or docked since it was started; both
// cases are tested again. The keep area is computed from the global frame to match
// cursorPosition().
void QMainViewBase::checkIfHideLeftPanel()
{
    if (m_leftPanel->isPanelHidden() || m_leftPanel->isDocked())
        return;
    if (!QMainViewPanelGeometry::leftKeepArea(globalFrame(m_leftPanel)).contains(cursorPosition()))
        m_leftPanel->hidePanel(layoutGeometry().leftHideTarget(), false);
}

void QMainViewBase::checkIfHideRightPanel()
{
    if (m_rightPanel->isPanelHidden() || m_rightPanel->isDocked())
        return;
    if (!QMainViewPanelGeometry::rightKeepArea(globalFrame(m_rightPanel))
             .contains(cursorPosition()))
        m_rightPanel->hidePanel(layoutGeometry().rightHideTarget(), false);
}

void QMainViewBase::checkIfHideBottomPanel()
{
    if (m_bottomPanel->isPanelHidden() || m_bottomPanel->isDocked())
        return;
    if (!QMainViewPanelGeometry::bottomKeepArea(globalFrame(m_bottomPanel))
             .contains(cursorPosition()))
        m_bottomPanel->hidePanel(layoutGeometry().bottomHideTarget(), false);
}

void QMainViewBase::checkIfShowLeftPanel()
{
    if (!m_leftPanel->isPanelHidden())
        return;
    // The strip is in view coordinates and the cursor in global ones. For a view whose corner is
    // at global (100, 50), a strip starting at x = 0 is tested from x = 100.
    const QPoint origin = mapToGlobal(QPoint(0, 0));
    if (layoutGeometry().leftShowStrip().translated(origin).contains(cursorPosition()))
        showLeftPanel();
}

void QMainViewBase::checkIfShowRightPanel()
{
    if (!m_rightPanel->isPanelHidden())
        return;
    const QPoint origin = mapToGlobal(QPoint(0, 0));
    if (layoutGeometry().rightShowStrip().translated(origin).contains(cursorPosition()))
        showRightPanel();
}

void QMainViewBase::checkIfShowBottomPanel()
{
    if (!m_bottomPanel->isPanelHidden())
        return;
    const QPoint origin = mapToGlobal(QPoint(0, 0));
    if (layoutGeometry().bottomShowStrip().translated(origin).contains(cursorPosition()))
        showBottomPanel();
}

void QMainViewBase::showLeftPanel()
{
    m_leftPanel->showPanel(layoutGeometry().leftShowTarget());
}

void QMainViewBase::showRightPanel()
{
    m_rightPanel->showPanel(layoutGeometry().rightShowTarget());
}

void QMainViewBase::showBottomPanel()
{
    m_bottomPanel->showPanel(layoutGeometry().bottomShowTarget());
}

// ---- clicks and resizing ----

void QMainViewBase::onMousePressed(QWidget *, QMouseEvent *event)
{
    if (!isVisible() || !event)
        return;
    const QPoint p = mapFromGlobal(event->globalPosition().toPoint());
    // The panels can lie over the centre, so being inside the centre is not enough: the point must
    // also be outside all three panels. Such a press returns without arming m_leftButtonDown, so
    // the moves that follow cannot resize a panel.
    if (m_centralView->frameGeometry().contains(p) && !m_leftPanel->frameGeometry().contains(p)
        && !m_rightPanel->frameGeometry().contains(p)
        && !m_bottomPanel->frameGeometry().contains(p)) {
        // One snapshot serves all three targets, so hiding the first panel does not shift where
        // the others go.
        const QMainViewPanelGeometry geometry = layoutGeometry();
        m_leftPanel->hidePanel(geometry.leftHideTarget(), true);
        m_rightPanel->hidePanel(geometry.rightHideTarget(), true);
        m_bottomPanel->hidePanel(geometry.bottomHideTarget(), true);
        return;
    }
    // The comparison is exact: a left press while another button is held does not arm a drag.
    if (event->buttons() == Qt::LeftButton)
        m_leftButtonDown = true;
}

void QMainViewBase::updateResizeCursor(const QPoint &p)
{
    const QMainViewPanelGeometry geometry = layoutGeometry();
    // Override cursors form a stack, so each set needs exactly one restore. The flag ensures that:
    // entering the strip sets the cursor once, further moves inside change nothing, and leaving
    // restores it once.
    const auto update
        = [&p](QMainViewPanel *panel, const QRect &strip, bool &resizing, Qt::CursorShape shape) {
              if (panel->isPanelHidden())
                  return;
              const bool inside = strip.contains(p);
              if (resizing && !inside) {
                  QApplication::restoreOverrideCursor();
                  resizing = false;
              } else if (!resizing && inside) {
                  QApplication::setOverrideCursor(QCursor(shape));
                  resizing = true;
              }
          };
    update(m_leftPanel, geometry.leftResizeStrip(), m_resizingLeft, Qt::SplitHCursor);
    update(m_rightPanel, geometry.rightResizeStrip(), m_resizingRight, Qt::SplitHCursor);
    update(m_bottomPanel, geometry.bottomResizeStrip(), m_resizingBottom, Qt::SplitVCursor);
}

void QMainViewBase::dragResizePanel(const QPoint &p)
{
    const QMainViewPanelGeometry geometry = layoutGeometry();
    // One panel is resized at a time. Where two strips meet and both flags are set, left wins over
    // right and right over bottom.
    if (m_resizingLeft) {
        // A refused position changes nothing, so the band or the panel keeps its last accepted
        // geometry.
        if (!geometry.acceptsLeftResize(p, m_leftPanel->minimumSizeHint().width()))
            return;
        // Resizing a docked panel also means refitting the centre, so just a band follows the
        // pointer and the size is applied on release. An undocked panel is resized at once.
        if (m_leftPanel->isDocked()) {
            m_leftBand->setGeometry(geometry.leftBand(p));
            m_leftBand->show();
        } else {
            m_leftPanel->resizePanel(geometry.leftDragRect(p));
        }
    } else if (m_resizingRight) {
        if (!geometry.acceptsRightResize(p, m_rightPanel->minimumSizeHint().width()))
            return;
        if (m_rightPanel->isDocked()) {
            m_rightBand->setGeometry(geometry.rightBand(p));
            m_rightBand->show();
        } else {
            m_rightPanel->resizePanel(geometry.rightDragRect(p));
        }
    } else if (m_resizingBottom) {
        if (!geometry.acceptsBottomResize(p, m_bottomPanel->minimumSizeHint().height()))
            return;
        if (m_bottomPanel->isDocked()) {
            m_bottomBand->setGeometry(geometry.bottomBand(p));
            m_bottomBand->show();
        } else {
            m_bottomPanel->resizePanel(geometry.bottomDragRect(p));
        }
    }
}

void QMainViewBase::onMouseReleased(QWidget *, QMouseEvent *)
{
    // There is no visibility test here, so a view hidden during a press still drops its drag
    // state.
    m_leftButtonDown = false;
    const QMainViewPanelGeometry geometry = layoutGeometry();
    if (m_resizingLeft) {
        QApplication::restoreOverrideCursor();
        m_resizingLeft = false;
        // A visible band means a docked panel was dragged. After a plain click on the strip, or a
        // drag of an undocked panel, there is no size left to apply.
        if (m_leftBand->isVisible()) {
            // The band is converted with the geometry taken before the resize. The two layout
            // calls below build their own, and so must come after it to see the new width.
            m_leftPanel->resizePanel(geometry.leftFromBand(m_leftBand->geometry()));
            m_leftBand->hide();
            layoutBottomPanel();
            updateCentralWidgetGeometry();
        }
    } else if (m_resizingRight) {
        QApplication::restoreOverrideCursor();
        m_resizingRight = false;
        if (m_rightBand->isVisible()) {
            m_rightPanel->resizePanel(geometry.rightFromBand(m_rightBand->geometry()));
            m_rightBand->hide();
            layoutBottomPanel();
            updateCentralWidgetGeometry();
        }
    } else if (m_resizingBottom) {
        QApplication::restoreOverrideCursor();
        m_resizingBottom = false;
        if (m_bottomBand->isVisible()) {
            m_bottomPanel->resizePanel(geometry.bottomFromBand(m_bottomBand->geometry()));
            m_bottomBand->hide();
            // A new bottom height refits the centre; the side panels are not laid out again.
            updateCentralWidgetGeometry();
        }
    }
}

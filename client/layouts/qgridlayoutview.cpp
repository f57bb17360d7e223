/*
 * Turns the window's current view id into a running video display with embedded widgets laid over
 * its tiles. An id enters through setGridLayoutSettings, which finds its settings object directly
 * or through a timed group entry, and setSettingsObject then replaces the display. The display
 * reports back through callbacks: updateGrid rebuilds the embedded views, while onGeometryChanged
 * only moves them. Mouse and drop handlers find their area in the cached tile rectangles and
 * change the shown view by writing to the window state. A display needs both a visible widget and
 * a settings object, so createDisplay is tried whenever either one arrives.
 */
#include "client/layouts/qgridlayoutview.h"

#include "client/base/adminmanagerinterface.h"
#include "client/base/gridlayoutmanagerinterface.h"
#include "client/base/gridlayoutsettingsinterface.h"
#include "client/base/iconmanagerinterface.h"
#include "client/base/kivinterface.h"
#include "client/base/qviewwidget.h"
#include "client/base/settingsinterface.h"
#include "client/base/videodisplayfactoryinterface.h"
#include "client/base/videodisplayinterface.h"
#include "client/base/viewmanagerinterface.h"
#include "client/base/windowstateinterface.h"
#include "client/layouts/qgridlayoutviewproxy.h"
#include "client/layouts/qlayoutwindow.h"
#include "client/views/qitemcontextmenu.h"
#include "core/app/qcorecallback.h"

#include <QtCore/QMimeData>
#include <QtGui/QContextMenuEvent>
#include <QtGui/QDragEnterEvent>
#include <QtGui/QDropEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

#include <algorithm>
#include <limits>

namespace {
// Replaces a blank id and the id of a group that has no entries.
const QString EmptyId = QStringLiteral("empty");
const QString VideoPrefix = QStringLiteral("video.");
const QString ViewLayoutPrefix = QStringLiteral("layout.");
const QString ViewLayoutGroupPrefix = QStringLiteral("layoutGroup.");
// Where the group buttons appear while a group cycles.
const QRect ButtonHoverRect(0, 20, 80, 28);
// The two buttons cover x 0 to 69 of the 80 pixel wide hover area, so the pointer stays inside it
// while moving from one to the other.
const QRect PreviousButtonRect(0, 20, 35, 28);
const QRect NextButtonRect(35, 20, 35, 28);
} // namespace

// The id passed in is only a starting value. When the window has a state object, its view replaces
// the id before the constructor ends, and the passed id becomes m_previousId.
QGridLayoutView::QGridLayoutView(KivInterface *application, const QString &id,
                                 LocalSettingsInterface *localSettings,
                                 GlobalSettingsInterface *globalSettings,
                                 const QContextData &context, QWidget *parent)
    : QVideoGlWidget(parent), m_application(application), m_currentId(id), m_context(context),
      m_callbacks(std::make_unique<QCoreCallback>(application ? application->guiThread() : nullptr))
{
    setObjectName(QStringLiteral("GridLayoutView"));
    setAcceptDrops(true);
    // Group entries have their own display times, so showGroupEntry starts the timer anew for each
    // entry.
    m_cycleTimer.setSingleShot(true);
    connect(&m_cycleTimer, &QTimer::timeout, this, &QGridLayoutView::nextLayout);
    if (localSettings)
        localSettings->setParent(this);
    if (globalSettings)
        globalSettings->setParent(this);

    if (auto *admin = dynamic_cast<QObject *>(m_application ? m_application->admin() : nullptr))
        connect(admin, SIGNAL(loginChanged(bool)), this, SLOT(setEditMode(bool)));

    // Queued, so a view change that starts in one of this widget's own handlers is applied after
    // that handler has returned.
    if (QObject *state = QLayoutWindow::stateObject(m_application, m_context.window())) {
        connect(state, SIGNAL(currentViewChanged(QString)), this,
                SLOT(setGridLayoutSettings(QString)), Qt::QueuedConnection);
    }
    // The signal reports later changes only, so the present view is fetched once here. The widget
    // is not visible yet, so this stores the settings without making a display.
    if (WindowStateInterface *state = QLayoutWindow::state(m_application, m_context.window()))
        setGridLayoutSettings(state->view());

    // As with the view, loginChanged tells nothing about a login that happened earlier.
    if (isAdmin())
        setEditMode(true);

    // Without tracking, Qt sends move events only while a mouse button is held, and the group
    // buttons would not appear on hover.
    setMouseTracking(true);
    IconManagerInterface *icons = m_application ? m_application->icons() : nullptr;
    m_previousButton = new QPushButton(this);
    m_nextButton = new QPushButton(this);
    const QList<QPair<QPushButton *, QString>> buttons{{m_previousButton, QStringLiteral("left")},
                                                       {m_nextButton, QStringLiteral("right")}};
    for (const auto &[button, icon] : buttons) {
        // Native, so that they show above the OpenGL picture.
        button->setAttribute(Qt::WA_NativeWindow);
        if (icons)
            button->setIcon(icons->icon(icon, IconManagerInterface::Plain));
    }
    connect(m_previousButton, &QPushButton::pressed, this, &QGridLayoutView::previousLayout);
    connect(m_nextButton, &QPushButton::pressed, this, &QGridLayoutView::nextLayout);
    m_previousButton->setToolTip(tr("Previous layout"));
    m_nextButton->setToolTip(tr("Next layout"));
    m_previousButton->raise();
    m_nextButton->raise();
    m_previousButton->hide();
    m_nextButton->hide();
}

// The display was created on this widget, so it is destroyed while the widget is still whole,
// ahead of the embedded views.
QGridLayoutView::~QGridLayoutView()
{
    m_cycleTimer.stop();
    destroyDisplay();
    deleteAreaViews();
}

bool QGridLayoutView::isAdmin() const
{
    AdminManagerInterface *admin = m_application ? m_application->admin() : nullptr;
    return admin && admin->isLoggedIn();
}

// Writes to the window state only. This view follows through currentViewChanged, like any other
// change of the window's view.
void QGridLayoutView::setWindowView(const QString &view)
{
    if (WindowStateInterface *state = QLayoutWindow::state(m_application, m_context.window()))
        state->setView(view);
}

void QGridLayoutView::setGridLayoutSettings(const QString &fullType)
{
    m_previousId = m_currentId;
    m_currentId = fullType.isEmpty() ? EmptyId : fullType;
    m_groupEntries.clear();
    if (m_currentId.startsWith(QLatin1String("layoutGroup"))) {
        m_groupIndex = 0;
        GridLayoutManagerInterface *layouts = m_application ? m_application->layouts() : nullptr;
        if (layouts)
            m_groupEntries = layouts->groupLayouts(m_currentId);
        if (!m_groupEntries.isEmpty()) {
            nextLayout();
            return;
        }
        // A group without entries ends up here and is shown as the empty layout.
        m_currentId = EmptyId;
    }
    // A single layout does not cycle. Stopping the timer left from an earlier group also keeps
    // buttonHover from showing the group buttons.
    m_cycleTimer.stop();
    GridLayoutManagerInterface *layouts = m_application ? m_application->layouts() : nullptr;
    if (layouts)
        setSettingsObject(layouts->layoutSettings(m_currentId));
}

// The same object again leaves the running display alone, so a group with one entry does not
// restart its picture at each timer tick. While the widget is hidden only the pointer changes, and
// the display is made from it after the next show.
void QGridLayoutView::setSettingsObject(GridLayoutSettingsInterface *settings)
{
    if (settings == m_settings)
        return;
    m_settings = settings;
    if (m_display) {
        m_callbacks->clear();
        m_display.reset();
    }
    createDisplay();
}

void QGridLayoutView::nextLayout()
{
    if (m_editMode || m_groupEntries.isEmpty())
        return;
    m_cycleTimer.stop();
    m_groupIndex = (m_groupIndex + 1) % m_groupEntries.size();
    showGroupEntry();
}

void QGridLayoutView::previousLayout()
{
    if (m_editMode || m_groupEntries.isEmpty())
        return;
    m_cycleTimer.stop();
    const int count = m_groupEntries.size();
    // The count is added first because the remainder of a negative number is negative in C++. With
    // 3 entries, index 0 gives (0 + 3 - 1) % 3 = 2, the last one.
    m_groupIndex = (m_groupIndex + count - 1) % count;
    showGroupEntry();
}

// Shows the entry at m_groupIndex and arms the timer that calls nextLayout, which is what keeps
// the cycle going. m_currentId keeps the id of the group, not of the entry.
void QGridLayoutView::showGroupEntry()
{
    if (m_groupIndex < 0 || m_groupIndex >= m_groupEntries.size())
        return;
    const auto &[layout, seconds] = m_groupEntries.at(m_groupIndex);
    if (GridLayoutManagerInterface *layouts = m_application ? m_application->layouts() : nullptr)
        setSettingsObject(layouts->layoutSettings(layout));
    // Computed in 64 bits: a display time near the int limit must not wrap.
    const qint64 ms = qMax<qint64>(MinimumCycleMs, qint64(seconds) * 1000);
    // An entry of 0 seconds runs for 1000 ms; one of 3000000 seconds would need 3000000000 ms and
    // is cut to 2147483647.
    m_cycleTimer.start(int(qMin<qint64>(ms, std::numeric_limits<int>::max())));
}

// May be called at any time and more than once: it does nothing if a display exists, the widget is
// hidden or no settings are set.
void QGridLayoutView::createDisplay()
{
    if (m_display || !isVisible() || !m_settings)
        return;
    VideoDisplayFactoryInterface *video = m_application ? m_application->video() : nullptr;
    if (!video)
        return;
    // An OpenGL context can be current in only one thread at a time, so the GUI thread lets go of
    // it before the display starts painting from the video thread.
    doneCurrent();
    m_display.reset(video->createDisplay(m_application, m_settings, this, m_context.flatten()));
    if (!m_display)
        return;
    // Callbacks and size are set before start, so the first tile notice finds its receiver.
    m_callbacks->connect(m_display->tilesNotify(), this, &QGridLayoutView::updateGrid);
    m_callbacks->connect(m_display->geometryNotify(), this, &QGridLayoutView::onGeometryChanged);
    m_display->resize(size());
    m_display->start();
}

// Leaves the embedded views and cached tile rectangles in place; the next display's tile notice
// replaces them. Also called when there is no display.
void QGridLayoutView::destroyDisplay()
{
    m_callbacks->clear();
    m_display.reset();
}

// Keeps the length of the list and nulls its slots, so users of the list must check for null.
// Unlike removeAreaView, it does not touch the per-area settings.
void QGridLayoutView::deleteAreaViews()
{
    for (QGridLayoutViewProxy *&proxy : m_areaViews) {
        delete proxy;
        proxy = nullptr;
    }
}

void QGridLayoutView::updateGrid()
{
    deleteAreaViews();
    if (!m_display)
        return;
    m_tileRects = m_display->tileRects();
    // Slots share their index with the tiles. For tiles showing "video.1", nothing and "emap.2",
    // only slot 2 gets a proxy, since the display itself draws the first two.
    m_areaViews.fill(nullptr, m_tileRects.size());
    for (int i = 0; i < m_tileRects.size(); ++i) {
        const QString view = m_settings ? m_settings->view(i) : QString();
        if (!view.isEmpty() && !view.startsWith(VideoPrefix))
            createAreaView(i, view);
    }
    // The proxies are new, so their delete buttons must be matched to the current mode.
    for (QGridLayoutViewProxy *proxy : std::as_const(m_areaViews)) {
        if (!proxy)
            continue;
        if (m_editMode)
            proxy->showDeleteButton();
        else
            proxy->hideDeleteButton();
    }
}

void QGridLayoutView::onGeometryChanged()
{
    if (!m_display)
        return;
    m_tileRects = m_display->tileRects();
    placeAreaViews();
}

void QGridLayoutView::placeAreaViews()
{
    for (int i = 0; i < m_areaViews.size(); ++i) {
        // The tile rectangles can be refreshed without rebuilding the proxies, so the two lists
        // may differ in length.
        if (m_areaViews.at(i) && i < m_tileRects.size())
            m_areaViews.at(i)->setAreaRect(m_tileRects.at(i));
    }
}

void QGridLayoutView::createAreaView(int area, const QString &viewId)
{
    if (m_currentId.isEmpty() || m_currentId == QLatin1String("WindowMainView") || area < 0 ||
        area >= m_tileRects.size())
        return;
    removeAreaView(area);
    if (viewId.isEmpty())
        return;
    ViewManagerInterface *views = m_application ? m_application->views() : nullptr;
    if (!views)
        return;
    // Only settings that also implement the extended interface can supply per-area settings;
    // otherwise the view is created with null for both.
    auto *ex = dynamic_cast<GridLayoutSettingsInterfaceEx *>(m_settings);
    // The proxy comes first because createView takes it as an argument, and it is deleted again if
    // no view results. Views whose id starts with "emap" get no delete button.
    auto *proxy = new QGridLayoutViewProxy(m_application, this, area,
                                           viewId.startsWith(QLatin1String("emap")));
    QWidget *view = views->createView(proxy, viewId, ex ? ex->areaLocalSettings(area) : nullptr,
                                      ex ? ex->areaGlobalSettings(area) : nullptr,
                                      m_context.flatten());
    if (!view) {
        delete proxy;
        return;
    }
    proxy->setWidget(view);
    proxy->setAreaRect(m_tileRects.at(area));
    // Below the group buttons, but above the OpenGL window it covers.
    proxy->stackUnder(m_previousButton);
    proxy->show();
    if (area >= m_areaViews.size())
        m_areaViews.resize(area + 1, nullptr);
    m_areaViews[area] = proxy;
    connect(proxy, &QGridLayoutViewProxy::closed, this, &QGridLayoutView::removeView);
}

void QGridLayoutView::removeAreaView(int area)
{
    if (area < 0 || area >= m_areaViews.size() || !m_areaViews.at(area))
        return;
    // Deleting the proxy also deletes the view inside it. This comes before the settings are
    // removed, because the view was given those objects when it was created.
    delete m_areaViews.at(area);
    m_areaViews[area] = nullptr;
    if (auto *ex = dynamic_cast<GridLayoutSettingsInterfaceEx *>(m_settings)) {
        ex->removeAreaLocalSettings(area);
        ex->removeAreaGlobalSettings(area);
    }
}

// Clears the area in the settings only; the proxy that sent the signal stays until updateGrid next
// runs.
void QGridLayoutView::removeView(int item)
{
    if (item < 0 || item >= m_areaViews.size() || !m_settings || m_settings->view(item).isEmpty())
        return;
    QMessageBox question(QMessageBox::Question, tr("KIV"),
                         tr("Are you sure you want to remove this item?"),
                         QMessageBox::Ok | QMessageBox::Cancel, nullptr,
                         Qt::Dialog | Qt::WindowStaysOnTopHint);
    GridLayoutSettingsInterface *asked = m_settings;
    if (question.exec() != QMessageBox::Ok)
        return;
    // A group may have moved on while the question was open: never clear an
    // area of another layout.
    if (m_settings == asked)
        m_settings->setView(item, QString());
}

// Needs no call to hold a group still: nextLayout and previousLayout return early in edit mode.
void QGridLayoutView::setEditMode(bool enabled)
{
    if (enabled == m_editMode)
        return;
    m_editMode = enabled;
    placeAreaViews();
    for (QGridLayoutViewProxy *proxy : std::as_const(m_areaViews)) {
        if (!proxy)
            continue;
        if (enabled)
            proxy->showDeleteButton();
        else
            proxy->hideDeleteButton();
    }
    if (!enabled)
        unsetCursor();
}

void QGridLayoutView::buttonHover(const QPoint &pos)
{
    // The timer runs only while a group entry is being shown, so an active timer stands for a
    // cycling group.
    if (!m_cycleTimer.isActive())
        return;
    if (ButtonHoverRect.contains(pos)) {
        m_previousButton->setGeometry(PreviousButtonRect);
        m_nextButton->setGeometry(NextButtonRect);
        m_previousButton->show();
        m_nextButton->show();
    } else {
        m_previousButton->hide();
        m_nextButton->hide();
    }
}

// Hover is handled first because the display may consume the event. An event the display accepts
// goes no further, so the handlers below see only what it declines.
bool QGridLayoutView::event(QEvent *e)
{
    if (e->type() == QEvent::MouseMove)
        buttonHover(static_cast<QMouseEvent *>(e)->position().toPoint());
    if (m_display && m_display->event(e)) {
        e->accept();
        return true;
    }
    return QVideoGlWidget::event(e);
}

// Gives the first tile containing the point, in widget coordinates, or -1 between or outside
// tiles.
int QGridLayoutView::areaAt(const QPoint &pos) const
{
    for (int i = 0; i < m_tileRects.size(); ++i) {
        if (m_tileRects.at(i).contains(pos))
            return i;
    }
    return -1;
}

void QGridLayoutView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (!m_settings)
        return;
    const QString view = m_settings->view(areaAt(event->position().toPoint()));
    if (!view.startsWith(VideoPrefix))
        return;
    // From "layout.a", a double-click on a "video.b" tile shows "video.b" and leaves "layout.a" in
    // m_previousId; the next double-click finds the tile's view equal to m_currentId and goes
    // back. From a group it returns to the group, not to one entry.
    setWindowView(view == m_currentId ? m_previousId : view);
}

void QGridLayoutView::resizeEvent(QResizeEvent *event)
{
    QVideoGlWidget::resizeEvent(event);
    if (!m_display)
        return;
    m_display->resize(size());
    // Read back at once, so that hit tests and embedded views match the new size without waiting
    // for the geometry notice.
    m_tileRects = m_display->tileRects();
    placeAreaViews();
}

void QGridLayoutView::contextMenuEvent(QContextMenuEvent *event)
{
    if (!m_display || !m_settings)
        return;
    const int area = areaAt(event->pos());
    const QString viewId = m_settings->view(area);
    const QList<QAction *> actions = m_display->actions(event->pos(), area);
    QItemContextMenu menu(m_settings->context(area), m_application, viewId, this);
    for (QAction *action : actions) {
        if (!action)
            continue;
        // QMenu::addAction does not take ownership of an existing action; as children of the menu,
        // the actions are deleted with it.
        action->setParent(&menu);
        menu.addAction(action);
    }
    menu.addSeparator();
    if (isAdmin())
        menu.buildAdvancedMenu();
    // A menu of separators alone counts as empty.
    const QList<QAction *> entries = menu.actions();
    if (std::none_of(entries.cbegin(), entries.cend(), [](QAction *a) { return !a->isSeparator(); }))
        return;
    GridLayoutSettingsInterface *shown = m_settings;
    menu.exec(event->globalPos());
    // The menu ran a nested event loop: the context belongs to the layout it
    // was opened on, so it is stored only when that layout is still shown.
    if (m_settings == shown)
        m_settings->setContext(area, menu.context());
}

// Cameras, layouts and groups are welcome from any user, other known views only from an
// administrator. The area under the pointer is not checked until the drop.
void QGridLayoutView::dragEnterEvent(QDragEnterEvent *event)
{
    const QString text = event->mimeData()->text();
    if (text.startsWith(VideoPrefix) || text.startsWith(ViewLayoutPrefix) ||
        text.startsWith(ViewLayoutGroupPrefix)) {
        event->acceptProposedAction();
        return;
    }
    ViewManagerInterface *views = m_application ? m_application->views() : nullptr;
    if (views && views->contains(text) && m_settings && isAdmin())
        event->acceptProposedAction();
}

void QGridLayoutView::dropEvent(QDropEvent *event)
{
    if (!event->mimeData()->hasFormat(QStringLiteral("text/plain")))
        return;
    const int area = areaAt(event->position().toPoint());
    if (area < 0)
        return;
    const QString text = event->mimeData()->text();
    // The order of the cases matters. Layouts and groups switch the whole window for everyone; a
    // camera dropped by an administrator is assigned to the area, while for other users it becomes
    // the window's view.
    if (text.startsWith(ViewLayoutPrefix) || text.startsWith(ViewLayoutGroupPrefix)) {
        setWindowView(text);
    } else if (m_settings && isAdmin()) {
        ViewManagerInterface *views = m_application ? m_application->views() : nullptr;
        if (views && views->contains(text))
            m_settings->setView(area, text);
    } else if (text.startsWith(VideoPrefix)) {
        setWindowView(text);
    } else {
        return;
    }
    event->acceptProposedAction();
}

void QGridLayoutView::showEvent(QShowEvent *event)
{
    QVideoGlWidget::showEvent(event);
    // If the widget is hidden again within the delay, createDisplay finds it invisible and makes
    // nothing.
    QTimer::singleShot(DisplayDelayMs, this, &QGridLayoutView::createDisplay);
}

// m_settings is kept, and a group goes on cycling while hidden, so the next show starts with
// whichever entry is current by then.
void QGridLayoutView::hideEvent(QHideEvent *event)
{
    destroyDisplay();
    QVideoGlWidget::hideEvent(event);
}

// All painting comes from the display on the video thread.
void QGridLayoutView::paintEvent(QPaintEvent *) {}

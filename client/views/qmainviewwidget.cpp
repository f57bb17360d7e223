/*
 * Keeps three things in step: the header's tab bar, the views behind its tabs and the place of the
 * header over them. Each tab carries its view id as tab data, and m_views maps that id to the view
 * once made. Selecting a tab leads through currentTabChanged to showTab, which makes a missing
 * view and hides the others. Edits and moves of tabs go through store into the profile settings,
 * and loadSettings rebuilds the bar from there with its signals blocked. Pointer moves reported by
 * the application object reach onMouseEvent, which slides the header in or starts the timer for
 * hideHeader.
 */
#include "client/views/qmainviewwidget.h"

#include "client/base/connectionmanagerinterface.h"
#include "client/base/kivinterface.h"
#include "client/base/settingsinterface.h"
#include "client/base/viewmanagerinterface.h"
#include "client/views/qmainviewgeometry.h"
#include "client/views/qmainviewheader.h"
#include "client/views/qmainviewtoolbar.h"

#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtGui/QCursor>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QMenu>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QToolButton>
#include <QtXml/QDomDocument>

#include <algorithm>

namespace {

const QString MainTabsKey = QStringLiteral("mainTabs");
// Child settings group handed to the header, which keeps its values apart from the frame's own
// keys.
const QString HeaderSettings = QStringLiteral("MainViewHeader");

// One entry of the tab list that is used while no list is stored.
struct DefaultTab
{
    const char *id;
    bool centralServerOnly;
};

// The order here is the order of the tabs. With a central server the seven entries are tried,
// otherwise the five without the flag; appendTab then drops those the registry does not know.
constexpr DefaultTab DefaultTabs[] = {
    {"LiveView", false},      {"ArchView", false},    {"UserDvrView", true},
    {"ReportDataView", true}, {"UserPosView", false}, {"UserVcaView", false},
    {"ConfigView", false},
};

// Starts at the widget itself, so a widget of that class counts too, and a null widget gives
// false. Matching by name through inherits also accepts subclasses and needs no header of the
// class here.
bool hasAncestorOfClass(QWidget *widget, const char *className)
{
    for (QWidget *w = widget; w; w = w->parentWidget()) {
        if (w->inherits(className))
            return true;
    }
    return false;
}

// Hands the automatic-panels switch to a tab view that offers it (the live
// and archive views); the other tab views (configuration, web browser,
// plug-in views) have no such slot.
void handAutoShowPanels(QWidget *view, bool enable)
{
    // The signature has to be in Qt's normalized form, without spaces or argument names, or the
    // lookup finds nothing. Asking first avoids the warning that invokeMethod prints for a missing
    // method.
    if (view->metaObject()->indexOfMethod("setAutoShowPanels(bool)") < 0)
        return;
    // A direct call, so the view has taken the value when this returns.
    QMetaObject::invokeMethod(view, "setAutoShowPanels", Qt::DirectConnection,
                              Q_ARG(bool, enable));
}

} // namespace

QMainViewWidget::QMainViewWidget(KivInterface *application, const QString &id,
                                 LocalSettingsInterface *localSettings,
                                 GlobalSettingsInterface *globalSettings,
                                 const QContextData &contextData, QWidget *parent)
    : QViewWidget(application, id, localSettings, globalSettings, contextData, parent)
{
    setObjectName(QStringLiteral("MainViewWidget"));
    // The header must exist before the settings are loaded below, because the tab list is rebuilt
    // in its tab bar. Either settings object may be null and then the header gets null for it.
    m_header = new QMainViewHeader(
        application, localSettings ? localSettings->childSettings(HeaderSettings) : nullptr,
        globalSettings ? globalSettings->childSettings(HeaderSettings) : nullptr,
        context().flatten(), this);
    m_header->toolBar()->setMainViewWidget(this);

    connect(m_header->tabBar(), &QTabBar::currentChanged, this, &QMainViewWidget::currentTabChanged);
    connect(m_header->tabBar(), &QTabBar::tabMoved, this, &QMainViewWidget::onTabMoved);
    connect(m_header->editButton(), &QToolButton::clicked, this, &QMainViewWidget::editTabs);

    // Called from the constructor body, so a virtual call made by the base class reaches this
    // class's loadSettings.
    QViewWidget::loadSettings();

    // The interface need not be a QObject, hence the cast, which also gives null for a null
    // application. The signals are looked up first because a string connect to a missing one fails
    // with a run-time warning.
    if (QObject *app = dynamic_cast<QObject *>(application)) {
        if (app->metaObject()->indexOfSignal("mouseMoved(QWidget*,QMouseEvent*)") >= 0)
            connect(app, SIGNAL(mouseMoved(QWidget*,QMouseEvent*)), this,
                    SLOT(onMouseMoved(QWidget*,QMouseEvent*)));
        if (app->metaObject()->indexOfSignal("mouseDragMoved(QWidget*,QDragMoveEvent*)") >= 0)
            connect(app, SIGNAL(mouseDragMoved(QWidget*,QDragMoveEvent*)), this,
                    SLOT(onMouseDragMoved(QWidget*,QDragMoveEvent*)));
    }
    // Connected after the load, so a dock change during it does not start a save of a half-built
    // tab list.
    connect(m_header, &QMainViewHeader::dockedChanged, this, &QMainViewWidget::onDockedChanged);
    updateWidgetsGeometry();
}

// The tab views and the header are children; the profile settings save on
// their own timer only.
QMainViewWidget::~QMainViewWidget() = default;

void QMainViewWidget::appendTab(const QString &id)
{
    addTab(id, false);
}

void QMainViewWidget::addTab(const QString &id, bool keepUnknown)
{
    ViewManagerInterface *views = application() ? application()->views() : nullptr;
    const bool known = views && views->contains(id);
    // An unknown type passes only with keepUnknown and a non-empty id; an empty id could not be
    // told from "no tab" in showTab.
    if (!known && !(keepUnknown && !id.isEmpty()))
        return;
    QString text = known ? views->text(id) : QString();
    if (text.isEmpty())
        text = id;
    QTabBar *bar = m_header->tabBar();
    // The bar makes a first tab current before its data is set: block the
    // signal so that no tab is shown with an empty id.
    const bool blocked = bar->blockSignals(true);
    const int index = bar->addTab(text);
    bar->setTabData(index, id);
    if (!known) {
        bar->setTabEnabled(index, false);
        bar->setTabToolTip(index, tr("\"%1\" is not available").arg(id));
    }
    // Puts back the earlier state instead of plainly unblocking, so that a block set by a caller
    // survives.
    bar->blockSignals(blocked);
    // The first tab of an empty bar became current without a signal: show it
    // (while loading, the load shows the first tab itself).
    if (!m_loading && bar->currentIndex() == index)
        showTab(id);
}

void QMainViewWidget::addDefaultTabs()
{
    // Without an application or a connection the server does not count as central, and the entries
    // marked for it are left out.
    ConnectionManagerInterface *connection = application() ? application()->connection() : nullptr;
    const bool central = connection && connection->isCentralServer();
    for (const DefaultTab &tab : DefaultTabs) {
        if (!tab.centralServerOnly || central)
            appendTab(QString::fromLatin1(tab.id));
    }
}

void QMainViewWidget::removeMainTab(const QString &id)
{
    QTabBar *bar = m_header->tabBar();
    for (int i = 0; i < bar->count(); ++i) {
        if (bar->tabData(i).toString() == id) {
            // Removing the current tab makes the bar choose another and emit currentChanged, so
            // showTab has switched views before the old one is deleted below. After the last tab
            // the index is -1, its id is empty and showTab hides what is left.
            bar->removeTab(i);
            break;
        }
    }
    // Taking the entry out lets a later tab of the same id get a new view. The pointer is null if
    // the view was already deleted elsewhere.
    if (QPointer<QWidget> view = m_views.take(id))
        delete view.data();
}

void QMainViewWidget::showTab(const QString &id)
{
    ViewManagerInterface *views = application() ? application()->views() : nullptr;
    // A type the registry does not know (a kept tab of a missing plug-in)
    // gets no settings objects made for it.
    if (!id.isEmpty() && !m_views.contains(id) && views && views->contains(id)) {
        LocalSettingsInterface *local = localSettings();
        GlobalSettingsInterface *global = globalSettings();
        QWidget *view = views->createView(this, id, local ? local->childSettings(id) : nullptr,
                                          global ? global->childSettings(id) : nullptr,
                                          context().flatten());
        if (view) {
            // A new child lies on top of its siblings; without this it would cover an undocked
            // header.
            view->stackUnder(m_header);
            m_views.insert(id, view);
            // A view made after setAutoShowPanels was called gets the value now. The separate flag
            // tells "never set" from "set to false", so an untouched view keeps its own default.
            if (m_autoShowPanelsSet)
                handAutoShowPanels(view, m_autoShowPanels);
            // Gives the new view its rectangle before the loop below makes it visible.
            updateWidgetsGeometry();
        }
    }
    for (auto it = m_views.cbegin(); it != m_views.cend(); ++it) {
        if (it.value())
            it.value()->setVisible(it.key() == id);
    }
}

QStringList QMainViewWidget::tabIds() const
{
    QStringList ids;
    const QTabBar *bar = m_header->tabBar();
    for (int i = 0; i < bar->count(); ++i)
        ids << bar->tabData(i).toString();
    return ids;
}

QWidget *QMainViewWidget::tabView(const QString &id) const
{
    // A missing id gives a null pointer and adds no entry to the map.
    return m_views.value(id).data();
}

QStringList QMainViewWidget::tabTexts() const
{
    QStringList texts;
    const QTabBar *bar = m_header->tabBar();
    for (int i = 0; i < bar->count(); ++i)
        texts << bar->tabText(i);
    return texts;
}

int QMainViewWidget::currentTab() const
{
    return m_header->tabBar()->currentIndex();
}

void QMainViewWidget::setCurrentTab(int index)
{
    QTabBar *bar = m_header->tabBar();
    // A disabled tab (a missing view type) cannot be chosen.
    if (index >= 0 && index < bar->count() && bar->isTabEnabled(index))
        bar->setCurrentIndex(index);
}

bool QMainViewWidget::isHeaderDocked() const
{
    return m_header->isDocked();
}

void QMainViewWidget::setHeaderDocked(bool docked)
{
    m_header->setDocked(docked);
}

QList<QAction *> QMainViewWidget::currentTabActions() const
{
    const QTabBar *bar = m_header->tabBar();
    // With no current tab the index is -1, the tab data is empty and the lookup ends in null.
    const QWidget *view = tabView(bar->tabData(bar->currentIndex()).toString());
    return view ? view->actions() : QList<QAction *>();
}

void QMainViewWidget::setAutoShowPanels(bool enable)
{
    // Remembered for views that do not exist yet; showTab hands it to them when they are made.
    m_autoShowPanels = enable;
    m_autoShowPanelsSet = true;
    for (const QPointer<QWidget> &view : std::as_const(m_views)) {
        if (view)
            handAutoShowPanels(view.data(), enable);
    }
}

void QMainViewWidget::currentTabChanged(int index)
{
    showTab(m_header->tabBar()->tabData(index).toString());
}

void QMainViewWidget::onTabMoved(int, int)
{
    // The bar moves the tab data along with the tab, so the views need no change and the new order
    // just has to be saved.
    store();
}

void QMainViewWidget::onDockedChanged()
{
    // Docking changes the rectangle left for the views, so they are laid out again.
    updateWidgetsGeometry();
    store();
}

QList<QPair<QString, QString>> QMainViewWidget::tabChoices() const
{
    QList<QPair<QString, QString>> choices;
    ViewManagerInterface *views = application() ? application()->views() : nullptr;
    if (!views)
        return choices;
    // The registry describes its views as a tree of item elements. The first level under the root
    // holds categories, which are not choices themselves; the second level holds the views.
    QDomDocument document;
    QDomElement root = document.createElement(QStringLiteral("item"));
    document.appendChild(root);
    views->appendItems(root, QString(), ViewFlag::MainTab);
    for (QDomElement category = root.firstChildElement(QStringLiteral("item")); !category.isNull();
         category = category.nextSiblingElement(QStringLiteral("item"))) {
        for (QDomElement item = category.firstChildElement(QStringLiteral("item")); !item.isNull();
             item = item.nextSiblingElement(QStringLiteral("item")))
            choices.append({item.attribute(QStringLiteral("text")),
                            item.attribute(QStringLiteral("object"))});
    }
    return choices;
}

void QMainViewWidget::editTabs()
{
    QMenu menu(this);
    // The state before the menu opens. Clicking a checkable action flips its check mark, so the
    // decision below goes by this list and not by the mark.
    const QStringList current = tabIds();
    for (const auto &[text, id] : tabChoices()) {
        QAction *action = menu.addAction(text);
        action->setCheckable(true);
        action->setData(id);
        action->setChecked(current.contains(id));
    }
    // Null when the menu was dismissed; the tabs then stay as they are and nothing is saved.
    QAction *chosen = menu.exec(QCursor::pos());
    if (!chosen)
        return;
    const QString id = chosen->data().toString();
    if (current.contains(id))
        removeMainTab(id);
    else
        appendTab(id);
    store();
}

void QMainViewWidget::store()
{
    if (GlobalSettingsInterface *settings = globalSettings())
        saveSettings(settings);
}

void QMainViewWidget::saveSettings(SettingsInterface *settings)
{
    // The tab list belongs to the profile settings. For another kind of settings, or when the
    // write lock is refused, the stored list stays unchanged.
    auto *global = dynamic_cast<GlobalSettingsInterface *>(settings);
    if (!global || !global->lockForWrite())
        return;
    // tabIds includes the disabled tabs, which is how types that cannot be made now survive a
    // save.
    global->setValue(MainTabsKey, tabIds());
    global->unlock();
}

void QMainViewWidget::loadSettings(SettingsInterface *settings)
{
    // A missing key and a stored empty list look the same here: both lead to the default tabs. The
    // settings pointer must not be null.
    const QStringList ids = settings->value(MainTabsKey).toStringList();
    if (auto *global = dynamic_cast<GlobalSettingsInterface *>(settings))
        global->validate();
    QTabBar *bar = m_header->tabBar();
    // A reload (another object on the group saved) rebuilds the tab list;
    // views of tabs that remain are kept.
    const QString shown = bar->tabData(bar->currentIndex()).toString();
    // Removing tabs one by one would make each next tab current and so create and show its view.
    const bool blocked = bar->blockSignals(true);
    while (bar->count() > 0)
        bar->removeTab(0);
    bar->blockSignals(blocked);
    // Keeps addTab from showing the first tab before the one to restore is known.
    m_loading = true;
    if (ids.isEmpty()) {
        addDefaultTabs();
    } else {
        // A stored type that cannot be made now (its plug-in is missing)
        // keeps a disabled tab, so that the next save writes it back.
        for (const QString &id : ids)
            addTab(id, true);
    }
    m_loading = false;
    const QStringList present = tabIds();
    // keys() returns a copy, so entries can be taken out of the map inside the loop.
    for (const QString &id : m_views.keys()) {
        if (!present.contains(id))
            delete m_views.take(id).data();
    }
    // The tab shown before, else the first one that can be shown.
    int index = static_cast<int>(present.indexOf(shown));
    // For example, with a missing type first, "LiveView" second and nothing shown before, index
    // goes from -1 to 0, skips the disabled tab and stops at 1. If no tab is enabled it ends at
    // count().
    if (index < 0 || !bar->isTabEnabled(index)) {
        index = 0;
        while (index < bar->count() && !bar->isTabEnabled(index))
            ++index;
    }
    if (index < bar->count()) {
        // The signal would not come if this index were already current, so it is blocked and
        // showTab is called once below in either case.
        const bool wasBlocked = bar->blockSignals(true);
        bar->setCurrentIndex(index);
        bar->blockSignals(wasBlocked);
    }
    showTab(index < bar->count() ? bar->tabData(index).toString() : QString());
}

void QMainViewWidget::resizeEvent(QResizeEvent *event)
{
    QViewWidget::resizeEvent(event);
    updateWidgetsGeometry();
}

void QMainViewWidget::updateWidgetsGeometry()
{
    const QSize frame = size();
    // The maximum height and not the current one, so the result does not depend on the geometry
    // this method sets itself. Without a header the height is -1 and the frame counts as docked.
    const int headerHeight = m_header ? m_header->maximumHeight() : -1;
    const bool docked = !m_header || m_header->isDocked();
    const QRect viewRect = QMainViewGeometry::tabViewRect(frame, headerHeight, docked);
    // Hidden views get the same rectangle, so switching tabs needs no new layout.
    for (const QPointer<QWidget> &view : std::as_const(m_views)) {
        if (view)
            view->setGeometry(viewRect);
    }
    if (m_header)
        m_header->setGeometry(
            QMainViewGeometry::headerRect(frame, headerHeight, m_header->isHeaderHidden()));
}

bool QMainViewWidget::isOverPanelOrHeader(QWidget *widget) const
{
    if (hasAncestorOfClass(widget, "QMainViewPanel"))
        return true;
    for (QWidget *w = widget; w; w = w->parentWidget()) {
        // Compares the pointer, so another frame's header does not count, while side panels are
        // matched by class name in whichever frame they are.
        if (w == m_header)
            return true;
    }
    return false;
}

void QMainViewWidget::onMouseMoved(QWidget *widget, QMouseEvent *event)
{
    // A move with a button held is ignored, so dragging something across the top edge does not
    // bring the header in.
    if (!widget || !event || event->buttons() != Qt::NoButton || isOverPanelOrHeader(widget))
        return;
    onMouseEvent(widget, event->position().toPoint());
}

void QMainViewWidget::onMouseDragMoved(QWidget *widget, QDragMoveEvent *event)
{
    // No button test here, as a drag and drop normally runs with a button held.
    if (!widget || !event || isOverPanelOrHeader(widget))
        return;
    onMouseEvent(widget, event->position().toPoint());
}

void QMainViewWidget::onMouseEvent(QWidget *widget, const QPoint &pos)
{
    if (!widget || !m_header)
        return;
    // The position is relative to the widget under the pointer, which may lie deep inside a tab
    // view. Global coordinates give a common base for both tests below.
    const QPoint global = widget->mapToGlobal(pos);
    const bool docked = m_header->isDocked();
    const bool hidden = m_header->isHeaderHidden();
    const bool inBand = QMainViewGeometry::slideInBand(mapToGlobal(QPoint(0, 0)), width())
                            .contains(global);
    // frameGeometry is in this frame's coordinates, so the global point is mapped back.
    const bool overHeader = m_header->frameGeometry().contains(mapFromGlobal(global));
    switch (QMainViewGeometry::headerMove(false, docked, hidden, inBand, overHeader)) {
    case QMainViewGeometry::HeaderMove::SlideIn:
        m_header->slideIn();
        break;
    case QMainViewGeometry::HeaderMove::ScheduleHide:
        // The pointer may return during the delay, so hideHeader checks the situation again when
        // the timer fires. With this as context, a destroyed frame gets no call.
        QTimer::singleShot(QMainViewGeometry::HideDelayMs, this, &QMainViewWidget::hideHeader);
        break;
    case QMainViewGeometry::HeaderMove::Nothing:
        break;
    }
}

QPoint QMainViewWidget::cursorPosition() const
{
    // An empty function means that no source was set, and the real pointer is used.
    return m_cursorSource ? m_cursorSource() : QCursor::pos();
}

void QMainViewWidget::hideHeader()
{
    if (!m_header)
        return;
    const QRect headerGlobal(m_header->mapToGlobal(QPoint(0, 0)), m_header->size());
    // The pointer is read now, not when the timer was started; inside this rectangle the header
    // stays.
    const bool keep = QMainViewGeometry::keepShownRect(headerGlobal).contains(cursorPosition());
    if (QMainViewGeometry::shouldSlideOut(m_header->isHeaderHidden(), keep))
        m_header->slideOut();
}

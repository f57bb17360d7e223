/*
 * Keeps one view in a frame in step with the connection state, and the window title in step with
 * the shown layout, device and channels. The constructor settles the window's name, number and
 * title, registers the window, connects the managers' signals and shows the first view. On a state
 * change showViewForState replaces the view and with it the profile settings group, which is
 * opened only while connected. The view is not always a main view, so the tab and panel calls go
 * through mainView and check its result. refreshWindowTitle gathers the title's parts and
 * composeTitle joins them.
 */
#include "client/views/qmainapplicationwindow.h"

#include "client/app/kivcore.h"
#include "client/app/qsettingsgroup.h"
#include "client/app/qwindowmanager.h"
#include "client/base/connectionmanagerinterface.h"
#include "client/base/currentiteminterface.h"
#include "client/base/gridlayoutmanagerinterface.h"
#include "client/base/kivinterface.h"
#include "client/base/kivshellinterface.h"
#include "client/base/qviewwidget.h"
#include "client/base/settingsinterface.h"
#include "client/base/viewmanagerinterface.h"
#include "client/base/windowstateinterface.h"
#include "client/views/qmainviewwidget.h"
#include "core/app/ifapp.h"
#include "core/app/ifobjectmanager.h"
#include "core/objects/ifaudiochannel.h"
#include "core/objects/ifdeviceinfo.h"
#include "core/objects/ifdevicemanager.h"
#include "core/objects/ifvideochannel.h"

#include <QtCore/QRegularExpression>
#include <QtGui/QPainter>
#include <QtGui/QPaintEvent>
#include <QtGui/QRegion>

namespace {

const QString MainViewType = QStringLiteral("MainView");
// The spelling is part of where the choice is stored: another one would read a different group and
// fall back to the default, true.
const QString AutoShowGroup = QStringLiteral("AutoSchowPanels");
const QString AutoShowKey = QStringLiteral("autoShow");
const QString Separator = QStringLiteral(" - ");

} // namespace

QMainApplicationWindow::QMainApplicationWindow(KivInterface *application,
                                               const QString &windowName,
                                               const QContextData &contextData, QWidget *parent)
    : QFrame(parent), m_application(application), m_windowName(windowName), m_context(contextData)
{
    setObjectName(QStringLiteral("MainApplicationWindow"));
    // A context that names no window gets this one, and refreshWindowTitle later looks up the
    // window state by that name.
    if (m_context.window().isEmpty())
        m_context.setWindow(windowName);
    if (!m_context.flatten().contains(QStringLiteral("winnum"))) {
        // The number that ends the name ("window.n2" is window 2).
        const QRegularExpressionMatch digits =
            QRegularExpression(QStringLiteral("(\\d+)$")).match(windowName);
        // A name without trailing digits counts as window 0; "window.n12" gives 12.
        m_context.setWinNumber(digits.hasMatch() ? digits.captured(1).toInt() : 0);
    }

    SettingsManagerInterface *settings = application ? application->settings() : nullptr;
    if (settings) {
        m_localSettings = settings->localSettings(windowName);
        m_localSettings->setParent(this);
        // The operator's automatic-panels choice (the action keeps it there).
        LocalSettingsInterface *autoShow = settings->localSettings(AutoShowGroup);
        m_autoShowPanels = autoShow->value(AutoShowKey, true).toBool();
        delete autoShow;
    }
    // The number is an index into the startup list; outside it the title stays empty and the
    // numbered default below applies.
    const int number = m_context.flatten().value(QStringLiteral("winnum")).toInt();
    if (auto *windows = application ? dynamic_cast<QWindowManager *>(application->windows())
                                    : nullptr) {
        const QWindowSettingsList startup = windows->startupWindows();
        if (number >= 0 && number < startup.size())
            m_title = startup.at(number).title;
    }
    // A window without a title of its own is named as people count windows
    // ("window.n0" is "Window 1"), never by its internal name: the lists of
    // windows (window actions, pickers) show this title.
    if (m_title.isEmpty())
        m_title = tr("Window %1").arg(number + 1);

    // Comes before showViewForState, so the window is already registered when its first view is
    // created.
    if (WindowManagerInterface *windows = application ? application->windows() : nullptr)
        windows->registerWindow(windowName, m_context.flatten(), this);

    // The cast reaches the QObject behind the interface, and the connection is made by signal name
    // because QObject itself does not declare that signal. The slot drops the argument and reads
    // the state from the manager again.
    if (QObject *connection =
            application ? dynamic_cast<QObject *>(application->connection()) : nullptr)
        connect(connection, SIGNAL(connectionStateChanged(ConnectionState)), this,
                SLOT(onConnectionStateChanged()));
    if (QObject *current = application ? dynamic_cast<QObject *>(application->current()) : nullptr) {
        connect(current, SIGNAL(deviceChanged()), this, SLOT(refreshWindowTitle()));
        connect(current, SIGNAL(videoChannelChanged()), this, SLOT(refreshWindowTitle()));
        connect(current, SIGNAL(audioChannelChanged()), this, SLOT(refreshWindowTitle()));
    }
    // The title names the shown layout: a rename shows at once.
    if (QObject *layouts = application ? dynamic_cast<QObject *>(application->layouts()) : nullptr) {
        // Looked up first because QObject::connect prints a warning when the sender has no such
        // signal.
        if (layouts->metaObject()->indexOfSignal("layoutChanged(QString,int)") >= 0)
            connect(layouts, SIGNAL(layoutChanged(QString,int)), this, SLOT(refreshWindowTitle()));
    }
    if (QObject *windows = application ? dynamic_cast<QObject *>(application->windows()) : nullptr) {
        if (windows->metaObject()->indexOfSignal("currentViewChanged(QString,QString)") >= 0)
            connect(windows, SIGNAL(currentViewChanged(QString,QString)), this,
                    SLOT(refreshWindowTitle()));
        if (windows->metaObject()->indexOfSignal("currentWindowChanged(QString)") >= 0)
            connect(windows, SIGNAL(currentWindowChanged(QString)), this,
                    SLOT(activateCurrentWindow(QString)));
    }

    resize(1280, 800);
    showViewForState();
    refreshWindowTitle();
}

QMainApplicationWindow::~QMainApplicationWindow()
{
    // The view goes before the profile group it was stored in.
    delete m_view.data();
    m_view = nullptr;
    // Done last, so the window is still registered while its view is being destroyed.
    if (WindowManagerInterface *windows = m_application ? m_application->windows() : nullptr)
        windows->unregisterWindow(m_windowName);
}

// The window's own title is part of the displayed one only when several startup windows are
// enabled; see composeTitle.
void QMainApplicationWindow::setTitle(const QString &title)
{
    m_title = title;
    refreshWindowTitle();
}

// Null while a connection view or no view is shown, as the cast then fails; callers have to check.
QMainViewWidget *QMainApplicationWindow::mainView() const
{
    return qobject_cast<QMainViewWidget *>(m_view.data());
}

QString QMainApplicationWindow::profileGroupName(const QString &windowName)
{
    // A "." would name a sub-group: listed window names ("window.n0") would
    // otherwise get no group, and nothing of the window would be kept.
    return QSettingsGroup::validName(windowName);
}

// The connected flag outranks the state. A state outside the three cases gives an empty type, for
// which showViewForState creates no view.
QString QMainApplicationWindow::viewTypeForState(bool connected, int state)
{
    if (connected)
        return MainViewType;
    switch (state) {
    case static_cast<int>(ConnectionState::Disconnected):
        return QStringLiteral("ConnectionView");
    case static_cast<int>(ConnectionState::Connecting):
        return QStringLiteral("ConnectionBeginView");
    case static_cast<int>(ConnectionState::Disconnecting):
        return QStringLiteral("ConnectionEndView");
    default:
        return QString();
    }
}

QRect QMainApplicationWindow::viewRect() const
{
    // With a border of 2, contents of 1280 x 800 at (0, 0) give 1276 x 796 at (2, 2).
    return contentsRect().adjusted(m_border, m_border, -m_border, -m_border);
}

// Swaps the view in a fixed order: hide the old one, drop the profile group, create and show the
// new one, delete the old one last. Without a known view type, or if createView returns null, the
// window stays empty.
void QMainApplicationWindow::showViewForState()
{
    QPointer<QViewWidget> old = m_view;
    if (old)
        old->hide();
    m_view = nullptr;
    m_viewType.clear();
    // The old view's own settings are its children: it stays usable until it
    // goes below, it only stops saving into the closed profile.
    delete m_profileSettings;
    m_profileSettings = nullptr;

    ConnectionManagerInterface *connection =
        m_application ? m_application->connection() : nullptr;
    ViewManagerInterface *views = m_application ? m_application->views() : nullptr;
    SettingsManagerInterface *settings = m_application ? m_application->settings() : nullptr;
    const bool connected = connection && connection->isConnected();
    const int state = connection ? static_cast<int>(connection->connectionState()) : 0;
    const QString type = viewTypeForState(connected, state);

    QViewWidget *view = nullptr;
    if (views && !type.isEmpty() && views->contains(type)) {
        GlobalSettingsInterface *profile = nullptr;
        if (connected && settings) {
            // One group per window with a child per view type, so windows showing the same type
            // keep their settings apart.
            m_profileSettings = settings->globalSettings(profileGroupName(m_windowName));
            m_profileSettings->setParent(this);
            profile = m_profileSettings->childSettings(type);
        }
        view = views->createView(this, type,
                                 m_localSettings ? m_localSettings->childSettings(type) : nullptr,
                                 profile, m_context.flatten());
    }
    if (view) {
        m_view = view;
        m_viewType = type;
        // No layout manages the view; its place is set here and again in resizeEvent.
        view->setGeometry(viewRect());
        view->show();
        view->update();
    }
    delete old.data();
}

void QMainApplicationWindow::onConnectionStateChanged()
{
    ConnectionManagerInterface *connection =
        m_application ? m_application->connection() : nullptr;
    const bool connected = connection && connection->isConnected();
    // With the flag set, reaching Disconnected ends the application instead of showing the
    // connection view, and a successful connection withdraws the flag. States in between go on to
    // the normal view change.
    if (m_exitOnDisconnect) {
        if (connection && connection->connectionState() == ConnectionState::Disconnected) {
            if (auto *kiv = dynamic_cast<KivShellInterface *>(m_application))
                kiv->exitApplication();
            deleteLater();
            return;
        }
        if (connected)
            m_exitOnDisconnect = false;
    }
    showViewForState();
    // Passes the choice on to the main view just created; before showViewForState there would be
    // no such view to take it.
    if (connected)
        setAutoShowPanels(m_autoShowPanels);
    refreshWindowTitle();
}

bool QMainApplicationWindow::severalWindows() const
{
    auto *windows =
        m_application ? dynamic_cast<QWindowManager *>(m_application->windows()) : nullptr;
    // Counts the startup windows that are enabled, not those open at the moment.
    return windows && windows->enabledStartupWindowCount() > 1;
}

// Empty parts are skipped, so no separator stands alone: "Window 2" with the parts "Office", ""
// and "Gate" gives " Window 2 - Office - Gate", and with a single window "Office - Gate".
QString QMainApplicationWindow::composeTitle(bool connected, bool severalWindows,
                                             const QString &windowTitle, const QStringList &parts)
{
    if (!connected)
        return severalWindows ? windowTitle : QString();
    QString title;
    if (severalWindows)
        title = QLatin1Char(' ') + windowTitle;
    for (const QString &part : parts) {
        if (part.isEmpty())
            continue;
        if (!title.isEmpty())
            title += Separator;
        title += part;
    }
    return title;
}

QString QMainApplicationWindow::recorderTitle() const
{
    CurrentItemInterface *current = m_application ? m_application->current() : nullptr;
    IfDeviceManager *devices = deviceManager(m_application);
    const QString device = current ? current->device() : QString();
    if (!devices || device.isEmpty())
        return QString();
    IfDeviceInfo *info = nullptr;
    if (!devices->deviceInfo(device, &info) || !info)
        return QString();
    // Copied before the release, since the info may not outlive it.
    const QString title = info->title();
    info->release();
    return title;
}

QString QMainApplicationWindow::channelName(const QString &key, bool video) const
{
    // An empty name, for no key or a channel that is not found, drops out in composeTitle.
    if (key.isEmpty())
        return QString();
    QString name;
    if (video) {
        if (const auto channel = findObject<IfVideoChannel>(m_application, key))
            name = channel->name();
    } else {
        if (const auto channel = findObject<IfAudioChannel>(m_application, key))
            name = channel->name();
    }
    return name;
}

void QMainApplicationWindow::refreshWindowTitle()
{
    ConnectionManagerInterface *connection =
        m_application ? m_application->connection() : nullptr;
    const bool connected = connection && connection->isConnected();
    QStringList parts;
    if (connected) {
        parts << recorderTitle();
        QString layout;
        // The application needs no check here, because connected can only be true when there is
        // one.
        WindowManagerInterface *windows = m_application->windows();
        GridLayoutManagerInterface *layouts = m_application->layouts();
        if (windows && layouts) {
            const QString view = windows->windowState(m_context.window())->view();
            if (!view.isEmpty())
                layout = layouts->text(view);
        }
        // Written only while connected; after a disconnect it keeps the last value.
        m_layoutTitle = layout;
        parts << layout;
        CurrentItemInterface *current = m_application->current();
        parts << channelName(current ? current->videoChannel() : QString(), true);
        parts << channelName(current ? current->audioChannel() : QString(), false);
    }
    setWindowTitle(composeTitle(connected, severalWindows(), m_title, parts));
}

void QMainApplicationWindow::activateCurrentWindow(const QString &windowName)
{
    if (!isActiveWindow() && windowName == m_windowName)
        activateWindow();
    // Runs whichever window became current, so the former one also repaints its border and loses
    // the highlight. Only the strip around the view is updated.
    const QRegion borderRegion =
        QRegion(frameRect()) - QRegion(contentsRect().adjusted(m_border, m_border, -m_border, -m_border));
    update(borderRegion);
}

void QMainApplicationWindow::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    if (m_view)
        m_view->setGeometry(viewRect());
}

void QMainApplicationWindow::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    if (m_border <= 0)
        return;
    // The current window of several wears the highlight colour.
    WindowManagerInterface *windows = m_application ? m_application->windows() : nullptr;
    const bool current = windows && severalWindows() && windows->current() == m_windowName;
    QPainter painter(this);
    // The strip between the contents and the view; as the clip it lets fillRect take the full
    // contents without painting under the view.
    const QRegion borderRegion = QRegion(contentsRect()) - QRegion(viewRect());
    painter.setClipRegion(borderRegion);
    painter.fillRect(contentsRect(), palette().color(current ? QPalette::Highlight : QPalette::Window));
}

QStringList QMainApplicationWindow::tabList()
{
    QMainViewWidget *frame = mainView();
    return frame ? frame->tabTexts() : QStringList();
}

void QMainApplicationWindow::setCurrTab(int tab)
{
    if (QMainViewWidget *frame = mainView())
        frame->setCurrentTab(tab);
}

// Gives -1 while no main view is shown, where tabList gives an empty list and setCurrTab does
// nothing.
int QMainApplicationWindow::currTab()
{
    QMainViewWidget *frame = mainView();
    return frame ? frame->currentTab() : -1;
}

void QMainApplicationWindow::setAutoShowPanels(bool enable)
{
    // Kept even without a main view, so that onConnectionStateChanged can apply it to the next
    // one.
    m_autoShowPanels = enable;
    if (QMainViewWidget *frame = mainView())
        frame->setAutoShowPanels(enable);
}

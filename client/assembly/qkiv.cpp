/*
 * Assembles the client: one object owns the managers for settings, windows, views, actions,
 * connection, input and video, and starts them in a fixed order. The constructor builds the
 * managers as members, then startUp() reads the command line, configures them and fills their
 * registries with factories looked up later by string id. From then on the object reacts to two
 * inputs: connection changes, which create and delete the tool windows, and application events,
 * which pass through its event filter. Key events there become shortcuts, with the keys held down
 * tracked until their release has settled. The destructor takes things down by hand where one part
 * still needs another, and leaves the rest to member destruction.
 */
#include "client/assembly/qkiv.h"

#include "client/app/qadminloginaction.h"
#include "client/app/qinputdevicecontextchangeactionfactory.h"
#include "client/app/qlogview.h"
#include "client/app/qlogviewhost.h"
#include "client/app/qwindowcurractionfactory.h"
#include "client/app/qwindowshowactionfactory.h"
#include "client/archive/qarchiveactionfactory.h"
#include "client/archive/qarchiverunplayeractionfactory.h"
#include "client/archive/qkivarchiveplayerview.h"
#include "client/base/qactionfactory.h"
#include "client/base/qviewfactory.h"
#include "client/config/qadminlogindialog.h"
#include "client/config/qcmdclientconfigview.h"
#include "client/config/qconfigurationsimpleview.h"
#include "client/config/qconnectioneditwidget.h"
#include "client/config/qconfigurationview.h"
#include "client/config/qconnectionaction.h"
#include "client/config/qconnectionbeginview.h"
#include "client/config/qconnectionendview.h"
#include "client/config/qconnectionview.h"
#include "client/config/qkivgeneralconfigurationview.h"
#include "client/config/qserversview.h"
#include "client/input/ptz/qptzcontrolview.h"
#include "client/input/ptz/qptzcontrolviewaction.h"
#include "client/input/ptz/qptzfocusactionfactory.h"
#include "client/input/ptz/qptzirisactionfactory.h"
#include "client/input/ptz/qptzmoveactionfactory.h"
#include "client/input/ptz/qptzpresetactionsfactory.h"
#include "client/input/ptz/qptzspeedactionfactory.h"
#include "client/input/ptz/qptzzoomactionfactory.h"
#include "client/input/qaspectratioaction.h"
#include "client/input/qaudioaction.h"
#include "client/input/qaudiogroupactionfactory.h"
#include "client/input/qautoshowpanelsaction.h"
#include "client/input/qemapaction.h"
#include "client/input/qinputactionfactory.h"
#include "client/input/qlogviewaction.h"
#include "client/input/qoutputactionfactory.h"
#include "client/input/qshowfullscreenaction.h"
#include "client/input/qtoolboxviewaction.h"
#include "client/input/quickaccess/qquickaccessactionfactory.h"
#include "client/input/quickaccess/qquickaccessitemcurrentaudio.h"
#include "client/input/quickaccess/qquickaccessitemcurrentcamera.h"
#include "client/input/quickaccess/qquickaccessitemcurrentdevice.h"
#include "client/input/quickaccess/qquickaccessitemcurrenttab.h"
#include "client/input/quickaccess/qquickaccessitemcurrentwindow.h"
#include "client/input/quickaccess/qquickaccessiteminputs.h"
#include "client/input/quickaccess/qquickaccessitemlayouts.h"
#include "client/input/quickaccess/qquickaccessitemmonitors.h"
#include "client/input/quickaccess/qquickaccessitemoutputs.h"
#include "client/input/quickaccess/qquickaccessitemrecallpreset.h"
#include "client/input/quickaccess/qquickaccessitemsavepreset.h"
#include "client/input/quickaccess/qquickaccessmanager.h"
#include "client/input/qvideoaction.h"
#include "client/input/shortcuts/qactionshortcutconfigview.h"
#include "client/input/shortcuts/qactionshortcutmanager.h"
#include "client/layouts/qgridlayoutactionfactory.h"
#include "client/layouts/qgridlayoutgroupactionfactory.h"
#include "client/layouts/qgridlayoutmanagerview.h"
#include "client/layouts/qgridviewfactory.h"
#include "client/layouts/qlayoutactionstoolbar.h"
#include "client/scheduler/qscheduleractioncommands.h"
#include "client/scheduler/qscheduleraudioaction.h"
#include "client/scheduler/qscheduleraudioactionconfigview.h"
#include "client/scheduler/qschedulerconfigview.h"
#include "client/scheduler/qschedulerdateseventconfigview.h"
#include "client/scheduler/qschedulerinputeventconfigview.h"
#include "client/scheduler/qscheduleritemconfighost.h"
#include "client/scheduler/qschedulerlayoutactionconfigview.h"
#include "client/scheduler/qschedulermessageactionconfigview.h"
#include "client/scheduler/qschedulernodeviceconfigview.h"
#include "client/scheduler/qscheduleroutputactionconfigview.h"
#include "client/scheduler/qscheduleroutputeventconfigview.h"
#include "client/scheduler/qschedulerplaysoundaction.h"
#include "client/scheduler/qschedulerplaysoundactionconfigview.h"
#include "client/scheduler/qschedulerptzpresetactionconfigview.h"
#include "client/scheduler/qschedulerptzpresetsactionconfigview.h"
#include "client/scheduler/qschedulershowlayoutaction.h"
#include "client/scheduler/qschedulershowmessageaction.h"
#include "client/scheduler/qschedulerstartprogramactionconfigview.h"
#include "client/scheduler/qschedulertimetableeventconfigview.h"
#include "client/scheduler/qschedulervideomotionconfigview.h"
#include "client/scheduler/qschedulervideonosignalconfigview.h"
#include "client/video/qvideochannelview.h"
#include "client/video/qvideolayeractions.h"
#include "client/video/qvideolayerbackground.h"
#include "client/video/qvideolayercamera.h"
#include "client/video/qvideolayerchanneleditor.h"
#include "client/video/qvideolayercontextinfo.h"
#include "client/video/qvideolayergrideditor.h"
#include "client/video/qvideolayerptz.h"
#include "client/video/qvideolayertext.h"
#include "client/video/qvideolayerzoom.h"
#include "client/video/qvideorendererglfactory.h"
#include "client/views/qbrowserviewwidget.h"
#include "client/views/qemapmanagerview.h"
// qemapview.h uses QGraphicsEmapItem inline without including it.
#include "client/layouts/qtoolboxview.h"
#include "client/views/qemapview.h"
#include "client/views/qgraphicsemapitem.h"
#include "client/views/qkivexitappaction.h"
#include "client/views/qmainarchview.h"
#include "client/views/qmainliveview.h"
#include "client/views/qmainviewwidget.h"
#include "client/views/qmessagedialog.h"
#include "client/views/qtoolareaview.h"
#include "core/app/ifapplog.h"
#include "core/objects/ifdeviceinfo.h"
#include "core/objects/ifdevicemanager.h"
#include "core/scheduler/ifscheduler.h"
#include "core/scheduler/qscheduleractionfactory1.h"

#include <QtCore/QDir>
#include <QtGui/QAction>
#include <QtGui/QKeyEvent>
#include <QtGui/QWindow>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>

#include <algorithm>
#include <optional>
#include <utility>

namespace {

// Option names as looked up in the parsed command line. The trace and server options count by
// being present, the settings path and the e-map option by their value.
const QString SettingsPathOption = QStringLiteral("settings_path");
const QString GuiTraceOption = QStringLiteral("guitrace");
const QString ServerOption = QStringLiteral("server");
const QString EmapOption = QStringLiteral("kiv.emap");

// Widgets a person types into keep their keys: text fields, and the widgets
// whose keys go to a line edit of theirs (spin boxes, date and time edits,
// editable combo boxes), where arrows, + and - step or edit the value.
bool takesTypedKeys(QObject *watched)
{
    // inherits() compares class names along the whole base class chain, so subclasses such as
    // QSpinBox or QDateTimeEdit are covered by the QAbstractSpinBox test.
    if (watched->inherits("QLineEdit") || watched->inherits("QTextEdit")
        || watched->inherits("QPlainTextEdit") || watched->inherits("QAbstractSpinBox"))
        return true;
    // A combo box that is not editable gives false here. Its steering keys are kept for it by
    // usesKey() instead, while its other keys remain open to shortcuts.
    const auto *combo = qobject_cast<const QComboBox *>(watched);
    return combo && combo->isEditable();
}

// The widget a key event went to first: the focus widget (or the open
// pop-up's, or a keyboard grabber). When it ignores the event, the event
// climbs to its parents and the filter sees it again at each of them.
QWidget *keyReceiver(QWidget *watched)
{
    // The candidates are tried in the order in which Qt hands out keys: a grabber wins over an
    // open pop-up, and a pop-up wins over the focus widget.
    QWidget *first = QWidget::keyboardGrabber();
    if (!first) {
        if (QWidget *popup = QApplication::activePopupWidget())
            first = popup->focusWidget() ? popup->focusWidget() : popup;
    }
    // Still null when no widget of the program has the focus; the return below then falls back to
    // the watched widget.
    if (!first)
        first = QApplication::focusWidget();
    // The candidate counts only when it is the watched widget or sits inside it. When a list
    // ignores Down and the event climbs to its dialog, watched is the dialog but the list is
    // returned, so usesKey() still judges by the list. A candidate elsewhere has nothing to do
    // with this event, and the watched widget stands for itself.
    return first && (first == watched || watched->isAncestorOf(first)) ? first : watched;
}

// Keys a widget moves through its items or its value with. They stay with
// it even where it ignores one (Down on a list's last row), so that a
// shortcut never acts on a key pressed to steer the focused widget.
bool usesKey(const QWidget *widget, int key)
{
    using namespace Qt;
    // Built once, on the first call. A widget may match several rows: a tree view is also a
    // QAbstractItemView, so it keeps the arrows through the first row and plus, minus and asterisk
    // through the last. Return and Enter are not listed for item views, so a shortcut may take
    // them there.
    static const struct
    {
        const char *className;
        QList<int> keys;
    } steering[] = {
        {"QAbstractItemView",
         {Key_Left, Key_Right, Key_Up, Key_Down, Key_PageUp, Key_PageDown, Key_Home, Key_End, Key_Space}},
        {"QAbstractSlider",
         {Key_Left, Key_Right, Key_Up, Key_Down, Key_PageUp, Key_PageDown, Key_Home, Key_End}},
        {"QTabBar", {Key_Left, Key_Right}},
        {"QComboBox", {Key_Up, Key_Down, Key_PageUp, Key_PageDown, Key_Home, Key_End, Key_Space}},
        {"QAbstractSpinBox", {Key_Up, Key_Down, Key_PageUp, Key_PageDown}},
        {"QMenu",
         {Key_Left, Key_Right, Key_Up, Key_Down, Key_PageUp, Key_PageDown, Key_Home, Key_End,
          Key_Space, Key_Return, Key_Enter, Key_Escape}},
        {"QMenuBar", {Key_Left, Key_Right, Key_Up, Key_Down, Key_Return, Key_Enter, Key_Escape}},
        // Expand and collapse the current branch.
        {"QTreeView", {Key_Plus, Key_Minus, Key_Asterisk}},
    };
    // The key is looked up first, so the walk through the base classes is made just for rows that
    // list it.
    for (const auto &kind : steering) {
        if (kind.keys.contains(key) && widget->inherits(kind.className))
            return true;
    }
    return false;
}

// Adds a search path once, however many application objects the process
// makes.
void addSearchPathOnce(const QString &prefix, const QString &path)
{
    // The comparison is by path string. Qt tries the paths of a prefix in the order they were
    // added, so a path added again would merely repeat a search.
    if (!QDir::searchPaths(prefix).contains(path))
        QDir::addSearchPath(prefix, path);
}

} // namespace

// Writes "+" and the name on construction, and the destructor writes "-" and the name, so a trace
// shows the order in which the managers come and go. An empty function turns the trace off.
QKiv::MemberTrace::MemberTrace(const std::function<void(const QString &)> &trace, const char *name)
    : m_trace(trace), m_name(name)
{
    if (m_trace)
        m_trace(QLatin1Char('+') + QLatin1String(m_name));
}

QKiv::MemberTrace::~MemberTrace()
{
    if (m_trace)
        m_trace(QLatin1Char('-') + QLatin1String(m_name));
}

// Reaches the settings manager at the time of the call. The style sheet and language managers get
// this relay although the settings manager is listed after them in the constructor, so they may
// hold it from the start but must not call it before that member exists.
LocalSettingsInterface *QKiv::SettingsRelay::localSettings(const QString &group)
{
    return m_kiv->m_settings.object.localSettings(group);
}

GlobalSettingsInterface *QKiv::SettingsRelay::globalSettings(const QString &group)
{
    return m_kiv->m_settings.object.globalSettings(group);
}

// Runs with a default Setup. Where its directory or arguments are empty, the application's own
// directory and arguments are used.
QKiv::QKiv(QCoreApplication *application, IfApp *core) : QKiv(application, core, Setup())
{
}

// C++ constructs the members in the order the class declares them, whatever the order of this
// list. That order matters: the connection manager is given the address of the settings manager,
// and the current item that of the connection manager. Moving a declaration also changes the order
// of destruction, which is the reverse.
QKiv::QKiv(QCoreApplication *application, IfApp *core, const Setup &setup)
    : QObject(nullptr),
      m_setup(setup),
      m_directory(setup.directory.isEmpty() ? QCoreApplication::applicationDirPath()
                                            : setup.directory),
      m_settingsRelay(this),
      m_application(application),
      m_log(m_setup.memberTrace, "QAppLog", this),
      m_plugins(m_setup.memberTrace, "QPluginManager", this),
      m_styleSheets(m_setup.memberTrace, "QStyleSheetManager",
                    qobject_cast<QApplication *>(application), &m_settingsRelay, m_directory),
      m_languages(m_setup.memberTrace, "QLanguageManager", application, &m_settingsRelay,
                  m_directory),
      m_cmdLine(m_setup.memberTrace, "QCmdLine", m_directory,
                setup.arguments.isEmpty() ? QCoreApplication::arguments() : setup.arguments),
      m_settings(m_setup.memberTrace, "QSettingsManager", this),
      m_admin(m_setup.memberTrace, "QAdminManager"),
      m_connection(m_setup.memberTrace, "QConnectionManager", this, &m_settings.object),
      m_windows(m_setup.memberTrace, "QWindowManager", this, this),
      m_views(m_setup.memberTrace, "QViewManager"),
      m_menu(m_setup.memberTrace, "QMainMenu", this, nullptr),
      m_actions(m_setup.memberTrace, "QActionManager"),
      m_layouts(m_setup.memberTrace, "QDvrGridLayoutManager", this, this),
      m_icons(m_setup.memberTrace, "QIconManager", nullptr, m_directory),
      m_dealers(m_setup.memberTrace, "QDealerData", nullptr, m_directory),
      m_message(m_setup.memberTrace, "QMessageCenter", this, this),
      m_input(m_setup.memberTrace, "QInputDeviceContext", this),
      m_current(m_setup.memberTrace, "QCurrentItem", this, &m_connection.object, this),
      m_guiThread(m_setup.memberTrace, "QCoreTaskScheduler2"),
      m_video(m_setup.memberTrace, "QVideoDisplayFactory", this),
      m_joysticks(m_setup.memberTrace, "QJoystickManager", static_cast<KivInterface *>(this))
{
    // May be null. startUp() then attaches no log, and the scheduler actions and the configuration
    // entry are not registered.
    m_core = core;
    m_exiting = false;
    startUp();
}

// The order carries dependencies: the options give the settings path, so they are loaded first,
// and the path is set before managers load their settings. The factories are registered at the
// end, when the managers that receive them have been initialised.
void QKiv::startUp()
{
    QCmdLine &options = m_cmdLine.object;
    options.load();
    const QHash<QString, QVariant> optionTable = options.options();

    // Qt resolves a name such as "icons:x.png" through these paths in the order they were added,
    // so a built-in icon hides one of the same name in the module's folder.
    addSearchPathOnce(QStringLiteral("icons"), QStringLiteral(":/icons"));
    addSearchPathOnce(QStringLiteral("images"), QStringLiteral(":/images"));
    // After the built-in icons: the module's own folder.
    addSearchPathOnce(QStringLiteral("icons"), m_directory + QStringLiteral("/icons"));

    // An option that is missing or empty selects the default path. The second argument of
    // setSettingsPath() is true just in that case, so the manager can tell the default from a path
    // the user named.
    const QString pathOption = options.value(SettingsPathOption).toString();
    m_settingsPath = pathOption.isEmpty() ? QSettingsManager::defaultSettingsPath() : pathOption;
    m_settings.object.setSettingsPath(m_settingsPath, pathOption.isEmpty());

    m_log.object.attach(m_core ? m_core->log() : nullptr);
    // Only the presence of the option counts.
    if (optionTable.contains(GuiTraceOption))
        m_log.object.setTrace(true);

    // Loaded before the registrations below, because tr() translates at the moment it is called.
    // The titles handed to the registries are finished strings, and a language loaded later would
    // not change them.
    m_languages.object.load();
    m_styleSheets.object.apply(&options);
    m_dealers.object.setServerMode(optionTable.contains(ServerOption));

    m_admin.object.startUp(this);
    m_admin.object.setLoginDialog(&QAdminLoginDialog::run);
    m_windows.object.loadStartupWindows();
    m_views.object.init();
    m_actions.object.init();
    m_icons.object.init(this, m_styleSheets.object.isKivStyle() ? 150 : 50);
    // The file name is set before init(), so that the layout manager knows its file when it
    // starts.
    m_layouts.object.setLayoutFile(m_directory + QLatin1Char('/')
                                   + QDvrGridLayoutManager::LayoutFileName);
    m_layouts.object.init();
    m_connection.object.setApplication(this);
    // A central-server profile still lacking fields is completed by the
    // operator in the profile form's connect mode before the login; the
    // address book keeps no password, so this is where one is typed.
    m_connection.object.setAddressEditor([](QConnectionAddress &address) {
        // The form lives on the stack and exec() runs its own event loop until the operator closes
        // it. The address is overwritten only after acceptance, so cancelling returns false and
        // leaves the caller's values as they were.
        QConnectionEditWidget form;
        form.setEditMode(false);
        form.setAddress(address);
        if (form.exec() != QDialog::Accepted)
            return false;
        address = form.address();
        return true;
    });
    m_video.object.loadSettings(this);
    m_message.object.startUp(&m_connection.object);
    // The message centre is given the dialog here, and the destructor has it removed through
    // deleteDialog() rather than deleting it directly.
    m_message.object.setDialog(new QMessageDialog(this, &m_message.object));

    m_archive = new QKivArchive(this, this);
    m_archive->start();

    m_ptz = new QPtzManager(this);
    m_audio = new QAudioPlayer(this);
    m_emaps = new QEmapManager(this, this);

    // Loads the joystick settings only. The joysticks are enabled and disabled with the
    // connection, in onConnectionStateChanged().
    m_joysticks.object.loadSettings();

    m_log.object.write(QStringLiteral("Settings path: \"%1\"").arg(m_settingsPath));

    // Hidden until the log action shows it.
    m_logView = new QLogView(this, QString(), m_settings.object.localSettings(QStringLiteral("logview")),
                             nullptr, QContextData());
    // At this point just the log window exists. The toolbox and PTZ properties are published as
    // null until a connection creates those windows.
    publishWindows();

    // The signal is overloaded, so qOverload picks the variant with the bool. It drives the life
    // of the tool windows and the joysticks.
    connect(&m_connection.object, qOverload<bool>(&QConnectionManager::connectionStateChanged), this,
            &QKiv::onConnectionStateChanged);

    // One single-shot timer serves every held key: scheduleReleases() arms it for the earliest
    // deadline, and settleReleases() handles the keys that are due and arms it again for the rest.
    m_releaseTimer.setSingleShot(true);
    connect(&m_releaseTimer, &QTimer::timeout, this, [this] { settleReleases(false); });
    // A filter on the application object sees an event before the object it is meant for, which
    // lets a shortcut take a key ahead of the focus widget. It also sees each event of the GUI
    // thread, so eventFilter() has to stay quick.
    if (m_application)
        m_application->installEventFilter(this);

    registerSchedulerActions();
    registerViews();
    registerActions();
    registerConfigEntry();
    // Must come after registerActions(): the menu creates its actions by id through the action
    // manager, and an id not yet registered would be missing from the menu.
    registerMainMenu();
    registerQuickAccess();
    registerVideoLayers();
}

QKiv::~QKiv()
{
    // The filter goes first, so that events sent while windows are being deleted no longer reach
    // the shortcut handling of an object half taken down.
    if (m_application)
        m_application->removeEventFilter(this);
    m_joysticks.object.removeAllJoysticks();

    // The connection windows normally went with the last disconnect; ones
    // still open must not outlive the managers they use.
    deleteToolWindows();
    // std::exchange clears the member before delete runs. Code reached from the destructor of the
    // audio player therefore finds null in the member and not a pointer to an object being
    // destroyed. The other deletions here work the same way.
    delete std::exchange(m_audio, nullptr);
    delete std::exchange(m_ptz, nullptr);
    delete std::exchange(m_logView, nullptr);
    // The log window is gone now, and its property would otherwise still hold the old address.
    publishWindows();

    // The archive is stopped while the connection and layout managers still have the core; its
    // object is deleted further down, after both have released it.
    if (m_archive)
        m_archive->stop();

    m_message.object.deleteDialog();
    m_plugins.object.exitPlugins();
    m_connection.object.releaseCore();
    // The GUI-thread scheduler is a later member and goes before the layout
    // manager: no device notification may be queued to it after that.
    m_layouts.object.releaseCore();
    m_video.object.shutdown();
    m_icons.object.deleteSettings();

    // The archive owner and the e-map manager are children, but they use the
    // members (GUI-thread scheduler, settings) in their destructors: they go
    // before the members do.
    delete std::exchange(m_emaps, nullptr);
    delete std::exchange(m_archive, nullptr);

    // Cleared after the last step above that might need it, and before the member destructors run.
    m_core = nullptr;
    // The members now go in the reverse order of construction.
}

// The flag is set before the windows receive their close events, so code that runs during the
// closing already sees that the application is exiting. Without a QApplication there are no
// widgets to close, and setting the flag is the whole effect.
void QKiv::exitApplication()
{
    m_exiting = true;
    if (qobject_cast<QApplication *>(m_application))
        QApplication::closeAllWindows();
}

// Null while there is no connection, since the window is made on connect and deleted on
// disconnect. Callers have to test the result each time and not keep it.
QToolboxView *QKiv::toolboxView() const
{
    return m_toolboxView.data();
}

QWidget *QKiv::ptzControlView() const
{
    return m_ptzControlView.data();
}

// Has to be called after each change to one of the three pointers. The properties hold plain
// addresses that do not follow the members, so a window deleted without a new call would leave a
// dangling address for whoever reads them.
void QKiv::publishWindows()
{
    // Dynamic properties: the actions that show these windows read them by
    // name without knowing this class.
    setProperty("logView", QVariant::fromValue<QObject *>(m_logView));
    setProperty("toolboxView", QVariant::fromValue<QObject *>(m_toolboxView.data()));
    setProperty("ptzControlView", QVariant::fromValue<QObject *>(m_ptzControlView.data()));
}

// Mouse and drag events are only reported through signals and go on to their target. Key events
// are the one kind that may be consumed: filterKey() decides, and true ends their delivery.
bool QKiv::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseMove:
        // Objects that are not widgets, such as the QWindow behind a top-level widget, are passed
        // over, so the signal carries a real widget and the delivery to the window object is not
        // reported as well.
        if (auto *widget = qobject_cast<QWidget *>(watched))
            emit mouseMoved(widget, static_cast<QMouseEvent *>(event));
        break;
    case QEvent::DragMove:
        if (auto *widget = qobject_cast<QWidget *>(watched))
            emit mouseDragMoved(widget, static_cast<QDragMoveEvent *>(event));
        break;
    case QEvent::MouseButtonPress:
        if (auto *widget = qobject_cast<QWidget *>(watched))
            emit mousePressed(widget, static_cast<QMouseEvent *>(event));
        break;
    case QEvent::MouseButtonRelease:
        if (auto *widget = qobject_cast<QWidget *>(watched))
            emit mouseReleased(widget, static_cast<QMouseEvent *>(event));
        break;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        return filterKey(watched, static_cast<QKeyEvent *>(event));
    // Any object losing the focus counts, so a move of the focus between two widgets of this
    // program ends the held keys too.
    case QEvent::FocusOut:
    case QEvent::WindowDeactivate:
        // The keys go elsewhere now, perhaps to another program: a held key's
        // release may never come here.
        releaseHeldKeys();
        break;
    // Covers the program as a whole leaving the foreground: inactive, hidden and suspended each
    // end the held keys.
    case QEvent::ApplicationStateChange:
        if (static_cast<QApplicationStateChangeEvent *>(event)->applicationState()
            != Qt::ApplicationActive)
            releaseHeldKeys();
        break;
    default:
        break;
    }
    return false;
}

// Returns true when the key is consumed. Keys already held by a shortcut are dealt with first,
// then the cases in which the key belongs to the watched object, and what is left goes to the
// shortcut manager. A press it takes is stored in m_heldKeys, and the matching release reaches the
// manager later, through the release timer.
bool QKiv::filterKey(QObject *watched, QKeyEvent *event)
{
    if (!watched)
        return false;
    // A widget's key event first reaches its top-level window object, which
    // passes it on to the focus widget: only that second delivery counts, so
    // that text entry is recognised and no key is handled twice. Keys of a
    // plain window (the OpenGL video windows) count where they arrive.
    if (watched->isWindowType() && watched->inherits("QWidgetWindow"))
        return false;

    QActionShortcutManager *shortcuts = QActionShortcutManager::keyboard(this);
    // Modifiers and key share one integer, as in Qt's key combinations: Ctrl (0x04000000) with F5
    // (0x01000034) gives 0x05000034. The keypad modifier is part of it too, so a keypad digit
    // differs from the same digit in the main row.
    const int code = event->modifiers().toInt() | event->key();
    // A key whose press a shortcut took stays with it until released, even
    // when the focus has moved meanwhile: a held PTZ move must stop. The
    // release is known by the key alone, whatever modifiers were pressed or
    // let go in between (Shift changes the Qt key of "+", so the keyboard's
    // own code of the key counts first), and releases what the press did.
    const quint32 scanCode = event->nativeScanCode();
    // A scan code of 0 means the platform supplied none. Both sides must have one for the
    // comparison by scan code; otherwise the Qt key decides.
    const auto held = std::find_if(m_heldKeys.begin(), m_heldKeys.end(), [&](const HeldKey &k) {
        return scanCode != 0 && k.scanCode != 0 ? k.scanCode == scanCode : k.key == event->key();
    });
    // This block stands before the tests for text fields below. The release of a key that a
    // shortcut took must be seen even if the focus has since moved into a line edit, or the action
    // would go on.
    if (shortcuts && held != m_heldKeys.end()) {
        if (event->type() == QEvent::KeyRelease) {
            // A release marked as auto-repeat does not mean that the key went up, so it starts no
            // grace. It is consumed as long as the stored code is still bound.
            if (event->isAutoRepeat())
                return shortcuts->hasShortcut(held->code);
            // It counts once no press of the key follows within the grace:
            // the display's auto-repeat may send its release and press as
            // separate, unmarked events.
            if (!held->releasing) {
                // Only the first release starts the grace; another one during it leaves the
                // deadline alone. The action itself hears nothing yet, as keyReleased() is called
                // when the grace has run out.
                held->releasing = true;
                held->dueSeen = false;
                held->releaseDue = QDeadlineTimer(m_releaseGrace);
                // Kept beside the deadline because the two clocks differ: the deadline runs in
                // this program, while the stamp is the time the event itself carries and stays
                // right when the program handles events late.
                held->releaseStamp = event->timestamp();
                scheduleReleases();
            }
            return true;
        }
        // A press of a key held, marked as a repeat or not, with whatever
        // modifiers: the key is still down and what its press did goes on.
        // Unless the display's clock tells of a new press, later than the
        // grace after the release (it came late, the program was busy).
        const bool pressedAgain = held->releasing && held->releaseStamp != 0
            && event->timestamp() != 0 && !event->isAutoRepeat()
            && event->timestamp() > held->releaseStamp
            && event->timestamp() - held->releaseStamp > quint64(m_releaseGrace.count());
        // With a grace of 50, a press stamped 20 after the release counts as a repeat, and one
        // stamped 200 after it as a new press. A stamp of 0 on either side tells nothing and
        // leaves it a repeat. The test that the press is later comes before the subtraction, which
        // is unsigned and would wrap to a huge value.
        if (!pressedAgain) {
            // The key is down again, so the pending release is withdrawn. The timer is set anew
            // because this key may have been the one it was armed for.
            held->releasing = false;
            scheduleReleases();
            return shortcuts->hasShortcut(held->code);
        }
        // The code is copied first, since erasing the entry ends the iterator's validity. The
        // entry is also gone before keyReleased() runs an action, so a nested event cannot release
        // it twice. Control then falls through, and the same event is treated as a fresh press.
        const int released = held->code;
        m_heldKeys.erase(held);
        scheduleReleases();
        shortcuts->keyReleased(released);
    }

    // False hands the key on to the widget, so text can be typed even with characters that are
    // bound to a shortcut.
    if (takesTypedKeys(watched) || watched->inherits("QQuickAccessDialog"))
        return false;
    // These are recognised by object name, and a part of the name is enough. Renaming such an
    // object would let shortcuts take keys meant for it.
    const QString name = watched->objectName();
    if (name.contains(QLatin1String("scriptCompleterPopup"))
        || name.contains(QLatin1String("quickAccessDialog")))
        return false;
    // A plain QWindow has no steering keys to protect, so its keys go straight on to the
    // shortcuts.
    if (auto *widget = qobject_cast<QWidget *>(watched)) {
        // Tested with the bare key, without modifiers: Ctrl+Down on a list stays with the list
        // just as Down does.
        if (usesKey(keyReceiver(widget), event->key()))
            return false;
    }

    if (!shortcuts)
        return false;
    // A held key repeats: swallow the repeats of a bound key without
    // triggering its action again.
    if (event->isAutoRepeat())
        return shortcuts->hasShortcut(code);
    // A key is recorded only when a shortcut took its press. An unbound key leaves no entry and
    // reaches the widget as usual.
    if (event->type() == QEvent::KeyPress) {
        const bool taken = shortcuts->keyPressed(code);
        if (taken) {
            // The full code of the press is stored because the release may arrive with other
            // modifiers. If Ctrl+F5 is pressed and Ctrl is let go first, the release of F5 comes
            // as F5 alone, yet keyReleased() must get Ctrl+F5 to end the right action.
            HeldKey key;
            key.key = event->key();
            key.scanCode = scanCode;
            key.code = code;
            m_heldKeys.append(key);
        }
        return taken;
    }
    // Reached by the release of a key that has no entry, for instance one whose press was typed
    // into a text field before the focus moved. The manager decides whether to consume it.
    return shortcuts->keyReleased(code);
}

// Ends every hold at once, without a grace, whether or not a release has been seen.
void QKiv::releaseHeldKeys()
{
    m_releaseTimer.stop();
    if (m_heldKeys.isEmpty())
        return;
    // The list is emptied before any action runs. An action may move the focus, and the FocusOut
    // that follows calls this method again; it then finds nothing and no key is released twice.
    const QList<HeldKey> held = std::exchange(m_heldKeys, {});
    if (QActionShortcutManager *shortcuts = QActionShortcutManager::keyboard(this)) {
        for (const HeldKey &key : held)
            shortcuts->keyReleased(key.code);
    }
}

// Finishes the waiting releases at once instead of letting the timer do it. Keys that are still
// down, with no release seen, stay held.
void QKiv::endHeldKeyReleaseGrace()
{
    settleReleases(true);
}

// Forgets the held keys whose release has become final and tells the shortcut manager. With `all`
// set, the deadline and the extra turn of the event loop are both skipped.
void QKiv::settleReleases(bool all)
{
    // Codes are gathered here and released after the loop. keyReleased() can run an action that
    // changes m_heldKeys, which would break the iteration.
    QList<int> released;
    bool again = false;
    for (auto it = m_heldKeys.begin(); it != m_heldKeys.end();) {
        if (!it->releasing || !(all || it->releaseDue.hasExpired())) {
            ++it;
            continue;
        }
        // A grace found over for the first time gets one more turn of the
        // event loop: after a busy spell the press may wait behind this timer.
        if (!all && !it->dueSeen) {
            // The first pass after the deadline only marks the key. If a press of it was waiting
            // in the event queue, filterKey() gets it before the next pass and clears `releasing`;
            // if none comes, the second pass releases the key.
            it->dueSeen = true;
            again = true;
            ++it;
            continue;
        }
        released.append(it->code);
        // erase() returns the entry that follows, so the iterator is not advanced here.
        it = m_heldKeys.erase(it);
    }
    // A timer of 0 fires once the events already waiting have been handled. Other keys with later
    // deadlines lose nothing by this, as the next pass ends by scheduling them again.
    if (again)
        m_releaseTimer.start(0);
    else
        scheduleReleases();
    QActionShortcutManager *shortcuts = QActionShortcutManager::keyboard(this);
    // The entries are gone from the list even when there is no shortcut manager to tell.
    for (int code : std::as_const(released)) {
        if (shortcuts)
            shortcuts->keyReleased(code);
    }
}

// To be called after each change to a held key's releasing state or to the list. It restarts or
// stops the one timer to match.
void QKiv::scheduleReleases()
{
    std::optional<QDeadlineTimer> first;
    for (const HeldKey &key : std::as_const(m_heldKeys)) {
        // The earliest deadline wins: with 30 ms and 80 ms left on two keys the timer runs for 30,
        // and the second key is scheduled after that pass.
        if (key.releasing && (!first || key.releaseDue < *first))
            first = key.releaseDue;
    }
    if (!first) {
        m_releaseTimer.stop();
        return;
    }
    // remainingTime() gives 0 for a deadline already past, so an overdue key is handled on the
    // next turn of the event loop.
    m_releaseTimer.start(std::chrono::milliseconds(first->remainingTime()));
}

// The two branches mirror each other: joysticks are enabled once the tool windows exist and
// disabled before they go, so joystick input does not arrive between the two steps.
void QKiv::onConnectionStateChanged(bool connected)
{
    if (connected) {
        // A repeated report must not leave a second set of windows behind.
        deleteToolWindows();
        createToolWindows();
        m_joysticks.object.enableJoysticks();
    } else {
        m_joysticks.object.disableJoysticks();
        deleteToolWindows();
    }
}

void QKiv::createToolWindows()
{
    QSettingsManager &settings = m_settings.object;
    // Each window reads its local and global settings from a group of its own. Changing a group
    // name would make the window start without what was saved under the old one.
    m_toolboxView = new QToolboxView(this, QString(), settings.localSettings(QStringLiteral("Toolbox")),
                                     settings.globalSettings(QStringLiteral("Toolbox")),
                                     QContextData());
    m_ptzControlView = new QPtzControlView(this, QString(),
                                           settings.localSettings(QStringLiteral("PtzControlView")),
                                           settings.globalSettings(QStringLiteral("PtzControlView")),
                                           QContextData());
    // Published after both windows exist, so readers of the properties do not find one new window
    // beside an old null.
    publishWindows();
}

// Deleting null does nothing, so this may run with no window open, as on the first connect and in
// the destructor after a disconnect.
void QKiv::deleteToolWindows()
{
    delete m_toolboxView.data();
    // Cleared at once, so that nothing reads the old address while the second window is being
    // deleted.
    m_toolboxView = nullptr;
    delete m_ptzControlView.data();
    m_ptzControlView = nullptr;
    publishWindows();
}

// Offers the client's own actions to the core's scheduler. They are registered under the "gui"
// group, which is added first.
void QKiv::registerSchedulerActions()
{
    IfSchedulerItemFactory *catalogue = m_core ? m_core->schedulerItemFactory() : nullptr;
    // Without a core, or with one that has no catalogue, the client simply has no scheduler
    // actions; the rest of the start goes on.
    if (!catalogue)
        return;
    const QString gui = QStringLiteral("gui");
    catalogue->addGroup(gui, QStringLiteral("GUI"));
    const auto add = [catalogue, &gui](const QString &type, IfSchedulerActionFactory *factory) {
        // A refused factory stays ours.
        if (!catalogue->registerAction(gui, type, factory))
            factory->deleteThis();
    };
    // The last argument names the view that edits this action. registerViews() registers a page
    // under the same id, so the two strings have to be changed together; the same holds for the
    // three actions below.
    add(QStringLiteral("SchedulerLayoutAction"),
        new QSchedulerActionFactory1<KivInterface, QSchedulerShowLayoutAction, IfSetLayoutAction,
                                     IfGetLayoutAction>(true, this, tr("Show layout"),
                                                        QStringLiteral("layout"),
                                                        QStringLiteral("SchedulerLayoutActionConfig")));
    add(QStringLiteral("SchedulerMessageAction"),
        new QSchedulerActionFactory1<KivInterface, QSchedulerShowMessageAction, IfSetMessageAction,
                                     IfGetMessageAction>(true, this, tr("Show message"),
                                                         QStringLiteral("message"),
                                                         QStringLiteral("SchedulerMessageActionConfig")));
    add(QStringLiteral("SchedulerAudioAction"),
        new QSchedulerActionFactory1<KivInterface, QSchedulerAudioAction, IfSetAudioAction,
                                     IfGetAudioAction>(true, this, tr("Set audio channel"),
                                                       QStringLiteral("audio"),
                                                       QStringLiteral("SchedulerAudioActionConfig")));
    add(QStringLiteral("SchedulerPlaySoundAction"),
        new QSchedulerActionFactory1<KivInterface, QSchedulerPlaySoundAction, IfSetPlaySoundAction,
                                     IfGetPlaySoundAction>(true, this, tr("Play sound"),
                                                           QStringLiteral("audio"),
                                                           QStringLiteral("SchedulerPlaySoundActionConfig")));
}

// Makes each view known by a string id, with its category, title, icon and factory. Nothing is
// built here except the factories: a view comes into being when one is asked for by id. The flags
// tell where a view may be placed, and a view with several places combines them.
void QKiv::registerViews()
{
    using namespace ViewFlag;
    QViewManager &views = m_views.object;
    const auto add = [&views](const QString &id, const QString &category, const QString &text,
                              const QString &icon, ViewFactoryInterface *factory) {
        // A refused factory stays ours.
        if (!views.registerFactory(id, category, text, icon, factory))
            delete factory;
    };
    const QString Main = QStringLiteral("Main");
    const QString Other = QStringLiteral("Other");
    const QString none;

    add(QStringLiteral("LiveView"), Main, tr("Live View"), QStringLiteral("live"),
        new QViewFactory<QMainLiveView>(this, MainTab));
    add(QStringLiteral("ArchView"), Main, tr("Archive browser"), QStringLiteral("browse"),
        new QViewFactory<QMainArchView>(this, MainTab | ArchivePlayer));
    add(QStringLiteral("ConfigView"), Main, tr("Configuration"), QStringLiteral("config"),
        new QViewFactory<QConfigurationView>(this, MainTab));
    add(QStringLiteral("ConfigViewSimple"), none, none, none,
        new QViewFactory<QConfigurationSimpleView>(this, 0));
    add(QStringLiteral("WebView"), Other, tr("Web browser"), QStringLiteral("web"),
        new QViewFactory<QBrowserViewWidget>(this, PanelTab | Toolbox | MainTab));
    add(QStringLiteral("ToolAreaView"), Other, tr("Toolbar"), QStringLiteral("toolbar"),
        new QViewFactory<QToolAreaView>(this, PanelTab | Toolbox | Window));
    // Both e-map views depend on this option, and registerActions() tests the same option for the
    // e-map action. The tests have to stay alike, or an action would exist without its view.
    if (m_cmdLine.object.value(EmapOption, QVariant()).toBool()) {
        add(QStringLiteral("emap"), Other, tr("E-map"), QStringLiteral("emap"),
            new QViewFactory<QEmapView>(this, Window));
        add(QStringLiteral("EmapManagerView"), Other, tr("E-maps"), QStringLiteral("emap"),
            new QViewFactory<QEmapManagerView>(this, PanelTab | Window));
    }
    add(QStringLiteral("LogView"), Other, tr("Logs"), QStringLiteral("log"),
        new QViewFactory<QLogViewHost>(this, PanelTab | Toolbox | MainTab));
    add(QStringLiteral("GridLayoutManager"), Other, tr("Layouts"), QStringLiteral("layout"),
        new QViewFactory<QGridLayoutManagerView>(this, PanelTab | Window));
    add(QStringLiteral("ToolboxView"), Other, tr("UI toolbox"), QStringLiteral("toolbox"),
        new QViewFactory<QToolboxView>(this, PanelTab | Window));
    add(QStringLiteral("ServersView"), Other, tr("Servers"), QStringLiteral("tarn"),
        new QViewFactory<QServersView>(this, PanelTab | Window));
    add(QStringLiteral("LayoutsToolBar"), Other, tr(""), QStringLiteral("toolbox"),
        new QViewFactory<QLayoutActionsToolBar>(this, 0));
    // The ArchivePlayer flag is shared with the archive browser, the video view and the two main
    // views. This one also carries PanelTab and Toolbox.
    add(QStringLiteral("ArchPlayerView"), Other, tr("Archive cursor"), QStringLiteral("archive"),
        new QViewFactory<QKivArchivePlayerView>(this, PanelTab | Toolbox | ArchivePlayer));
    add(QStringLiteral("video"), none, none, QStringLiteral("view"),
        new QViewFactory<QVideoChannelView>(this,
                                            PanelTab | Toolbox | ArchiveMode | ArchivePlayer));
    add(QStringLiteral("ConnectionBeginView"), none, none, none,
        new QViewFactory<QConnectionBeginView>(this, 0));
    add(QStringLiteral("ConnectionEndView"), none, none, none,
        new QViewFactory<QConnectionEndView>(this, 0));
    add(QStringLiteral("ConnectionView"), none, none, none,
        new QViewFactory<QConnectionView>(this, 0));
    add(QStringLiteral("MainView"), none, none, none,
        new QViewFactory<QMainViewWidget>(this, Window | ArchiveMode | ArchivePlayer));
    add(QStringLiteral("WindowMainView"), none, none, none,
        new QGridViewFactory(this, MainTab | Window | ArchiveMode | ArchivePlayer));
    // This id and the next one are also named in registerConfigEntry(), which lists the pages in
    // the configuration. A new id has to be entered in both places.
    add(QStringLiteral("GeneralConfigView"), none, none, none,
        new QViewFactory<QKivGeneralConfigurationView>(this, 0));
    add(QStringLiteral("ShortcutConfigView"), none, QStringLiteral("Shortcuts"), QStringLiteral("view"),
        new QViewFactory<QActionShortcutConfigView>(this, 0));
    add(QStringLiteral("CmdClientConfigView"), none, none, none,
        new QViewFactory<QCmdClientConfigView>(this, 0));
    // The scheduler configuration pages (all flags 0).
    add(QStringLiteral("SchedulerConfigView"), none, none, none,
        new QViewFactory<QSchedulerConfigView>(this, 0));
    // From here on the pages are built through a factory template of their own, which takes just
    // the application; a new page for a scheduler item needs one more entry of this form.
    add(QStringLiteral("SchedulerOutputEventConfig"), none, none, none,
        new QSchedulerItemConfigFactory<QSchedulerOutputEventConfigView>(this));
    add(QStringLiteral("SchedulerOutputActionConfig"), none, none, none,
        new QSchedulerItemConfigFactory<QSchedulerOutputActionConfigView>(this));
    add(QStringLiteral("VideoMotionConfig"), none, none, none,
        new QSchedulerItemConfigFactory<QSchedulerVideoMotionConfigView>(this));
    add(QStringLiteral("VideoNoSignalConfig"), none, none, none,
        new QSchedulerItemConfigFactory<QSchedulerVideoNoSignalConfigView>(this));
    add(QStringLiteral("SchedulerInputEventConfig"), none, none, none,
        new QSchedulerItemConfigFactory<QSchedulerInputEventConfigView>(this));
    add(QStringLiteral("SchedulerNoDeviceConfig"), none, none, none,
        new QSchedulerItemConfigFactory<QSchedulerNoDeviceConfigView>(this));
    add(QStringLiteral("SchedulerDatesEventConfig"), none, none, none,
        new QSchedulerItemConfigFactory<QSchedulerDatesEventConfigView>(this));
    add(QStringLiteral("TimeTableEventConfig"), none, none, none,
        new QSchedulerItemConfigFactory<QSchedulerTimeTableEventConfigView>(this));
    add(QStringLiteral("SchedulerPtzPresetActionConfig"), none, none, none,
        new QSchedulerItemConfigFactory<QSchedulerPtzPresetActionConfigView>(this));
    add(QStringLiteral("SchedulerPtzPresetsActionConfig"), none, none, none,
        new QSchedulerItemConfigFactory<QSchedulerPtzPresetsActionConfigView>(this));
    add(QStringLiteral("SchedulerStartProgramActionConfig"), none, none, none,
        new QSchedulerItemConfigFactory<QSchedulerStartProgramActionConfigView>(this));
    // This id and the three after it are the ones that registerSchedulerActions() gives as the
    // editing pages of the client's own actions.
    add(QStringLiteral("SchedulerLayoutActionConfig"), none, none, none,
        new QSchedulerItemConfigFactory<QSchedulerLayoutActionConfigView>(this));
    add(QStringLiteral("SchedulerMessageActionConfig"), none, none, none,
        new QSchedulerItemConfigFactory<QSchedulerMessageActionConfigView>(this));
    add(QStringLiteral("SchedulerAudioActionConfig"), none, none, none,
        new QSchedulerItemConfigFactory<QSchedulerAudioActionConfigView>(this));
    add(QStringLiteral("SchedulerPlaySoundActionConfig"), none, none, none,
        new QSchedulerItemConfigFactory<QSchedulerPlaySoundActionConfigView>(this));
}

// Registers the actions by id in the same way as the views. The flags say where an action can be
// used: bound to a key, listed in the toolbox, or driven by a joystick.
void QKiv::registerActions()
{
    using namespace ActionFlag;
    // Most actions can be bound to a key and are listed by the toolbox.
    constexpr uint ShortcutAndToolbox = Shortcut | Toolbox;
    QActionManager &actions = m_actions.object;
    const QString none;

    // The ids are the category names that the registrations below pass on, so the spelling must
    // agree. The translated text is just the title.
    const std::pair<QString, QString> categories[] = {
        {QStringLiteral("PtzPresets"), tr("PTZ presets")},
        {QStringLiteral("Ptz"), tr("PTZ")},
        {QStringLiteral("Server"), tr("Server")},
        {QStringLiteral("Windows"), tr("Application windows")},
        {QStringLiteral("Layouts"), tr("Layouts")},
        {QStringLiteral("Input"), tr("Input context")},
        {QStringLiteral("IO"), tr("Inputs/Outputs")},
        {QStringLiteral("QuickAccess"), tr("Quick access")},
        {QStringLiteral("Audio"), tr("Audio")},
        {QStringLiteral("Archive"), tr("Archive")},
    };
    for (const auto &[id, text] : categories)
        actions.addCategory(id, text, none);

    // The category text may be empty here for factories that offer a group of actions, and for
    // actions that are created by id alone.
    const auto add = [&actions](const QString &id, const QString &category, const QString &text,
                                const QString &icon, ActionFactoryInterface *factory) {
        // A refused factory stays ours.
        if (!actions.registerFactory(id, category, text, icon, factory))
            delete factory;
    };
    const QString Server = QStringLiteral("Server");
    const QString Windows = QStringLiteral("Windows");
    const QString Ptz = QStringLiteral("Ptz");
    const QString ptzIcon = QStringLiteral("ptz");

    add(QStringLiteral("AdminLoginAction"), Server, tr("Administrator log in"),
        QStringLiteral("locked"), new QActionFactory<QAdminLoginAction>(this, ShortcutAndToolbox));
    add(QStringLiteral("ConnectionAction"), Server, tr("Disconnect"), QStringLiteral("disconnect"),
        new QActionFactory<QConnectionAction>(this, ShortcutAndToolbox));
    add(QStringLiteral("QuickAccessAction"), QStringLiteral("QuickAccess"), none, none,
        new QQuickAccessActionFactory(this, Shortcut));
    add(QStringLiteral("InputDeviceContextChangeAction"), QStringLiteral("Input"), none,
        QStringLiteral("keyboard"),
        new QInputDeviceContextChangeActionFactory(this, ShortcutAndToolbox));
    add(QStringLiteral("KivExitApp"), Server, tr("Exit"), QStringLiteral("close"),
        new QActionFactory<QKivExitAppAction>(this, Shortcut));
    add(QStringLiteral("current"), Windows, none, QStringLiteral("monitor"),
        new QWindowCurrActionFactory(this, ShortcutAndToolbox));
    add(QStringLiteral("window"), Windows, none, QStringLiteral("monitor"),
        new QWindowShowActionFactory(this, ShortcutAndToolbox));
    add(QStringLiteral("showFullScreen"), Windows, tr("Show full screen"),
        QStringLiteral("monitor"), new QActionFactory<QShowFullScreenAction>(this, Shortcut));
    add(QStringLiteral("layout"), none, none, none, new QGridLayoutActionFactory(this, Shortcut));
    add(QStringLiteral("layoutGroup"), QStringLiteral("Layouts"), none, none,
        new QGridLayoutGroupActionFactory(this, Shortcut));
    add(QStringLiteral("audioGroup"), QStringLiteral("Audio"), none, none,
        new QAudioGroupActionFactory(this, ShortcutAndToolbox));
    add(QStringLiteral("logViewAction"), Server, tr("Logs"), QStringLiteral("log"),
        new QActionFactory<QLogViewAction>(this, ShortcutAndToolbox));
    add(QStringLiteral("ToolboxViewAction"), Server, tr("UI Toolbox"), QStringLiteral("toolbox"),
        new QActionFactory<QToolboxViewAction>(this, Shortcut));
    // The same condition as for the e-map views, so that the action is there exactly when its view
    // is.
    if (m_cmdLine.object.value(EmapOption, QVariant()).toBool())
        add(QStringLiteral("emap"), none, none, none,
            new QActionFactory<QEmapAction>(this, Shortcut));
    add(QStringLiteral("PtzControlViewAction"), Server, tr("PTZ Control"), ptzIcon,
        new QActionFactory<QPtzControlViewAction>(this, ShortcutAndToolbox));
    add(QStringLiteral("PtzMove"), Ptz, none, ptzIcon,
        new QPtzMoveActionFactory(this, ShortcutAndToolbox));
    add(QStringLiteral("PtzZoom"), Ptz, none, ptzIcon,
        new QPtzZoomActionFactory(this, ShortcutAndToolbox));
    add(QStringLiteral("PtzFocus"), Ptz, none, ptzIcon,
        new QPtzFocusActionFactory(this, ShortcutAndToolbox));
    add(QStringLiteral("PtzIris"), Ptz, none, ptzIcon,
        new QPtzIrisActionFactory(this, ShortcutAndToolbox));
    // The joystick variants have ids of their own because the flags belong to the factory: these
    // take an axis and not a key. A move needs two axes together and asks for a pair, while zoom,
    // focus and iris each follow a single axis.
    add(QStringLiteral("JoyPtzMove"), Ptz, tr("PTZ move"), ptzIcon,
        new QActionFactory<QPtzMoveAction>(this, JoystickPair));
    add(QStringLiteral("JoyPtzZoom"), Ptz, tr("Change zoom"), QStringLiteral("zoom_in"),
        new QActionFactory<QPtzZoomAction>(this, JoystickAxis));
    add(QStringLiteral("JoyPtzFocus"), Ptz, tr("Change focus"), QStringLiteral("focus_far"),
        new QActionFactory<QPtzFocusAction>(this, JoystickAxis));
    add(QStringLiteral("JoyPtzIris"), Ptz, tr("Change iris"), QStringLiteral("iris_close"),
        new QActionFactory<QPtzIrisAction>(this, JoystickAxis));
    add(QStringLiteral("PtzPreset"), QStringLiteral("PtzPresets"), none, ptzIcon,
        new QPtzPresetActionsFactory(this, ShortcutAndToolbox));
    add(QStringLiteral("PtzSpeed"), Ptz, none, ptzIcon,
        new QPtzSpeedActionFactory(this, ShortcutAndToolbox));
    add(QStringLiteral("AutoShowPanelsAction"), Windows, tr("Auto Show Panels"),
        QStringLiteral("dock"), new QActionFactory<QAutoShowPanelsAction>(this, Shortcut));
    add(QStringLiteral("ArchiveAction"), QStringLiteral("Archive"), none, QStringLiteral("archive"),
        new QArchiveActionFactory(this, ShortcutAndToolbox));
    add(QStringLiteral("ArchiveRunPlayer"), QStringLiteral("Archive"), tr("Browse path ..."),
        QStringLiteral("archive"), new QArchiveRunPlayerActionFactory(this, ShortcutAndToolbox));
    add(QStringLiteral("output"), QStringLiteral("IO"), tr("Outputs"), none,
        new QOutputActionFactory(this, Shortcut));
    add(QStringLiteral("input"), QStringLiteral("IO"), tr("Inputs"), none,
        new QInputActionFactory(this, Shortcut));
    // With flags of 0 this action and the next two are marked neither for keys nor for the
    // toolbox; they are created by id where they are needed.
    add(QStringLiteral("audio"), none, none, none, new QActionFactory<QAudioAction>(this, 0));
    add(QStringLiteral("video"), none, none, none, new QActionFactory<QVideoAction>(this, 0));
    // Flags of 0 do not keep this action out of the main menu, as registerMainMenu() creates it by
    // this id.
    add(QStringLiteral("AspectRatioAction"), none, none, none,
        new QActionFactory<QAspectRatioAction>(this, 0));
}

// Adds the client to the device list of the core under "kiv", so that its settings pages appear
// there. The pages are given as view ids, which registerViews() has registered.
void QKiv::registerConfigEntry()
{
    IfDeviceManager *devices = m_core ? m_core->deviceManager() : nullptr;
    IfDeviceInfo *info = nullptr;
    // A missing manager, a refused request and a null result are all treated alike: the client
    // runs on without a configuration entry.
    if (!devices || !devices->deviceInfo(QStringLiteral("kiv"), &info) || !info)
        return;
    info->setKind(QStringLiteral("kiv"));
    info->setTitle(tr("KIV Client"));
    info->addConfigItem(QStringLiteral("ShortcutConfigView"), QString(), tr("Keyboard shortcuts"),
                        QStringLiteral("keyboard"));
    info->addConfigItem(QStringLiteral("GeneralConfigView"), QString(), tr("General settings"),
                        QStringLiteral("config"));
    info->setConnected(true);
    // Gives back the reference obtained from deviceInfo(), so `info` must not be used after this.
    info->release();
}

void QKiv::registerMainMenu()
{
    QMainMenu &menu = m_menu.object;
    // The names are action ids from registerActions(). Since an unknown one is skipped without a
    // message, a misspelt id shows itself just by a missing menu entry.
    const auto addAction = [this, &menu](const char *name) {
        // A name whose action cannot be made is left out.
        if (QAction *action = m_actions.object.createAction(this, QString::fromLatin1(name),
                                                            QContextData()))
            menu.addAction(action);
    };
    const auto addSeparator = [this, &menu]() {
        // The separator is a child of this object and is deleted with it.
        auto *separator = new QAction(this);
        separator->setSeparator(true);
        menu.addAction(separator);
    };
    // The order of these calls is the order of the menu.
    addAction("AspectRatioAction");
    addAction("AutoShowPanelsAction");
    addAction("showFullScreen");
    addSeparator();
    addAction("PtzControlViewAction");
    addAction("ArchiveRunPlayer");
    addSeparator();
    addAction("logViewAction");
    addAction("ToolboxViewAction");
}

// Creates the quick access and the shortcut managers and hands both to the plugin manager, which
// the destructor later tells to end its plugins.
void QKiv::registerQuickAccess()
{
    QPluginManager &plugins = m_plugins.object;

    auto *quickAccess = new QQuickAccessManager(this, this);
    // The dialog is created before the items are registered.
    quickAccess->createDialog();
    // The items are all constructed before the first is registered, so their constructors cannot
    // rely on one another being known to the manager.
    const std::pair<const char *, QuickAccessItemInterface *> items[] = {
        {"monitors", new QQuickAccessItemMonitors(this)},
        {"layouts", new QQuickAccessItemLayouts(this)},
        {"quickcurrent", new QQuickAccessItemCurrentWindow(this)},
        {"quickcurrenttab", new QQuickAccessItemCurrentTab(this)},
        {"quickcurrentdevice", new QQuickAccessItemCurrentDevice(this)},
        {"quickcurrentcamera", new QQuickAccessItemCurrentCamera(this)},
        {"quickcurrentaudio", new QQuickAccessItemCurrentAudio(this)},
        {"quickrecallpreset", new QQuickAccessItemRecallPreset(this)},
        {"quicksavepreset", new QQuickAccessItemSavePreset(this)},
        {"quickinputs", new QQuickAccessItemInputs(this)},
        {"quickoutputs", new QQuickAccessItemOutputs(this)},
    };
    for (const auto &[id, item] : items) {
        // A refused item is still ours and is deleted here; an accepted one belongs to the
        // manager.
        if (!quickAccess->registerItem(QString::fromLatin1(id), item))
            delete item;
    }
    if (!plugins.addPlugin(QStringLiteral("QuickAccessManager"), quickAccess))
        delete quickAccess;

    auto *shortcuts = new QActionShortcutManager(this, QStringLiteral("keyboard"));
    // The tables are built before the manager is added, so whoever finds it among the plugins
    // finds it complete.
    shortcuts->createShortcutTables();
    if (!plugins.addPlugin(QStringLiteral("ShortcutsKeyboard"), shortcuts))
        delete shortcuts;
}

// Supplies the video display factory with its renderer and the layers of a video picture. The
// template wraps a layer class in a factory, so another layer takes one more line with a number
// not yet used here, as 25 was fitted in between 20 and 30.
void QKiv::registerVideoLayers()
{
    QVideoDisplayFactory &video = m_video.object;
    video.registerRendererFactory(new QVideoRendererGlFactory);
    video.registerLayerFactory(10, new QVideoLayerFactoryDefault<QVideoLayerBackground>);
    video.registerLayerFactory(20, new QVideoLayerFactoryDefault<QVideoLayerCamera>);
    video.registerLayerFactory(25, new QVideoLayerFactoryDefault<QVideoLayerChannelEditor>);
    video.registerLayerFactory(30, new QVideoLayerFactoryDefault<QVideoLayerText>);
    video.registerLayerFactory(40, new QVideoLayerFactoryDefault<QVideoLayerPtz>);
    video.registerLayerFactory(50, new QVideoLayerFactoryDefault<QVideoLayerZoom>);
    video.registerLayerFactory(60, new QVideoLayerFactoryDefault<QVideoLayerGridEditor>);
    video.registerLayerFactory(90, new QVideoLayerFactoryDefault<QVideoLayerContextInfo>);
    video.registerLayerFactory(100, new QVideoLayerFactoryDefault<QVideoLayerActions>);
}

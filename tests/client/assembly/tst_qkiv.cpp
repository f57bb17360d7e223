// kivtest: own display (the tests move the keyboard focus between windows)
#include "client/assembly/qkiv.h"

#include "client/app/qconnectionmanager.h"
#include "client/app/qlogview.h"
#include "client/app/qlogviewhost.h"
#include "client/config/qconnectioneditwidget.h"
#include "client/config/qserversview.h"
#include "client/input/quickaccess/qquickaccessmanager.h"
#include "client/input/shortcuts/qactionshortcutmanager.h"
#include "client/layouts/qgridlayoutview.h"
#include "client/layouts/qgridlayoutviewhost.h"
#include "client/layouts/qtoolboxview.h"
#include "client/views/qdevicetreewidget.h"
#include "client/views/qxmlcombobox.h"
#include "core/app/ifapplog.h"
#include "core/app/qnotify.h"
#include "core/assembly/qapp.h"
#include "core/messaging/qgeneralmessages.h"
#include "core/objects/ifdeviceinfo.h"
#include "core/objects/ifdevicemanager.h"
#include "core/scheduler/ifscheduler.h"

#include "tests/client/layouts/modaldriver.h"
#include "tests/support/fakedevice.h"
#include "tests/support/kivtest.h"

#include <QtCore/QDir>
#include <QtCore/QMetaClassInfo>
#include <QtGui/QAction>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QWindow>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDateEdit>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>
#include <QtXml/QDomDocument>

#include <memory>

namespace {

// A keyboard shortcut manager that records what the application's filter
// hands it and answers from a fixed set of bound codes.
class RecordingShortcuts : public QActionShortcutManager
{
public:
    RecordingShortcuts(KivInterface *application, QSet<int> bound)
        : QActionShortcutManager(application, QStringLiteral("keyboard")), m_bound(std::move(bound))
    {
    }

    bool hasShortcut(int code) override
    {
        calls << QStringLiteral("has %1").arg(code);
        return m_bound.contains(code);
    }
    bool keyPressed(int code) override
    {
        calls << QStringLiteral("press %1").arg(code);
        return m_bound.contains(code);
    }
    bool keyReleased(int code) override
    {
        calls << QStringLiteral("release %1").arg(code);
        return m_bound.contains(code);
    }

    QStringList calls;

private:
    QSet<int> m_bound;
};

// The key presses that reach the object it filters.
class KeyRecorder : public QObject
{
public:
    QList<int> keys;

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress)
            keys << static_cast<QKeyEvent *>(event)->key();
        return false;
    }
};

// The PTZ moves ("pan tilt" speeds) sent to camera 0 of the device since the
// command `taken`, which moves on to the last one.
QStringList ptzMoves(kivtest::FakeDevice &device, std::size_t &taken)
{
    EXPECT_TRUE(device.waitForPending());
    const auto commands = device.commands();
    QStringList out;
    for (std::size_t i = taken; i < commands.size(); ++i) {
        if (commands[i].type != QLatin1String("video") || commands[i].index != 0
            || commands[i].item->interfaceId() != IfPtzMoveMsg::IID)
            continue;
        const auto msg = QIfPtr<IfMsg>::query(commands[i].item.get());
        if (!msg) {
            ADD_FAILURE() << "not a message";
            continue;
        }
        const auto *move = static_cast<const QPtzMove *>(msg->data());
        out << QStringLiteral("%1 %2").arg(move->panSpeed).arg(move->tiltSpeed);
    }
    taken = commands.size();
    return out;
}

class QKivTest : public kivtest::TempDir
{
protected:
    void SetUp() override
    {
        m_core = std::make_unique<QApp>(
            path(),
            QStringList{QStringLiteral("kiv_client_tests"), QStringLiteral("-log_path"),
                        filePath(QStringLiteral("logs")), QStringLiteral("-settings_path"),
                        filePath(QStringLiteral("core"))},
            false);
        m_core->init();
    }

    void TearDown() override
    {
        m_kiv.reset();
        m_core->exit();
        m_core.reset();
    }

    QString settingsDir() const { return filePath(QStringLiteral("gui")); }

    QKiv::Setup setup(const QStringList &extra = {}) const
    {
        QKiv::Setup result;
        result.directory = path();
        result.arguments = QStringList{QStringLiteral("kiv_client_tests"),
                                       QStringLiteral("-settings_path"), settingsDir()}
                           + extra;
        return result;
    }

    QKiv *makeKiv(const QStringList &extra = {})
    {
        m_kiv = std::make_unique<QKiv>(qApp, m_core.get(), setup(extra));
        return m_kiv.get();
    }

    // The video wall in `window` (given a horizontal layout), its current
    // camera "Gate" of `device`: where the arrows held move a PTZ camera.
    // Null when the device or the wall could not be made.
    QGridLayoutViewHost *wallOnCamera(QKiv *kiv, kivtest::FakeDevice &device, QWidget &window)
    {
        if (!device.init(m_core.get(), filePath(QStringLiteral("device")))
            || !device.addCamera(0, QStringLiteral("Gate"))
            || !kiv->connection()->connect(QStringLiteral("default"), QStringLiteral("Default")))
            return nullptr;
        kiv->current()->setDevice(device.deviceName());
        kiv->current()->setVideoChannel(device.cameraKey(0));
        window.resize(700, 500);
        auto *layout = new QHBoxLayout(&window);
        auto *wall = qobject_cast<QGridLayoutViewHost *>(kiv->views()->createView(
            &window, QStringLiteral("WindowMainView"), nullptr, nullptr, QContextData()));
        if (wall)
            layout->addWidget(wall);
        return wall;
    }

    // Shows `w` and makes it the active window; false when it is not in time.
    static bool activate(QWidget *w)
    {
        w->show();
        w->activateWindow();
        return kivtest::waitUntil([w] { return w->isActiveWindow(); });
    }

    // The ids of the items listed for the flags, in order.
    static QStringList listed(const std::function<void(QDomNode)> &append)
    {
        QDomDocument document;
        QDomElement root = document.createElement(QStringLiteral("item"));
        document.appendChild(root);
        append(root);
        QStringList ids;
        const QDomNodeList items = root.elementsByTagName(QStringLiteral("item"));
        for (int i = 0; i < items.size(); ++i) {
            const QDomElement item = items.at(i).toElement();
            if (item.hasAttribute(QStringLiteral("object")))
                ids << item.attribute(QStringLiteral("object"));
        }
        return ids;
    }

    std::unique_ptr<QApp> m_core;
    std::unique_ptr<QKiv> m_kiv;
};

} // namespace

TEST_F(QKivTest, MembersAreBuiltInOrderAndDestroyedInReverseAfterThePlugins)
{
    QStringList events;
    QKiv::Setup withTrace = setup();
    withTrace.memberTrace = [&events](const QString &event) { events << event; };
    auto owner = std::make_unique<QKiv>(qApp, m_core.get(), withTrace);
    QKiv *kiv = owner.get();

    const QStringList order = {
        "QAppLog",        "QPluginManager",        "QStyleSheetManager",  "QLanguageManager",
        "QCmdLine",       "QSettingsManager",      "QAdminManager",       "QConnectionManager",
        "QWindowManager", "QViewManager",          "QMainMenu",           "QActionManager",
        "QDvrGridLayoutManager", "QIconManager",   "QDealerData",         "QMessageCenter",
        "QInputDeviceContext",   "QCurrentItem",   "QCoreTaskScheduler2", "QVideoDisplayFactory",
        "QJoystickManager",
    };
    QStringList built;
    for (const QString &name : order)
        built << QLatin1Char('+') + name;
    EXPECT_EQ(events, built);

    // A registered plug-in object goes in exitPlugins: after the heap
    // managers, before any member.
    bool probed = false;
    auto *probe = new QObject;
    ASSERT_TRUE(kiv->plugins()->addPlugin(QStringLiteral("probe"), probe));
    QObject::connect(probe, &QObject::destroyed, [&] {
        probed = true;
        EXPECT_EQ(kiv->ptz(), nullptr);
        EXPECT_EQ(kiv->audio(), nullptr);
        EXPECT_EQ(kiv->logView(), nullptr);
        EXPECT_TRUE(events.isEmpty()) << "a member went before the plug-ins";
    });

    events.clear();
    owner.reset();
    EXPECT_TRUE(probed);
    QStringList destroyed;
    for (auto it = order.crbegin(); it != order.crend(); ++it)
        destroyed << QLatin1Char('-') + *it;
    EXPECT_EQ(events, destroyed);
}

// Device changes come from core threads and are queued to the GUI-thread
// scheduler, which is a later member than the layout manager and so goes
// first: by then no manager may still listen.
TEST_F(QKivTest, NoDeviceNotificationReachesTheGoneGuiScheduler)
{
    auto *devices = dynamic_cast<QNotify *>(m_core->deviceManager()->deviceNotify());
    ASSERT_NE(devices, nullptr);
    const int before = devices->count();

    int atSchedulerEnd = -1;
    QKiv::Setup withTrace = setup();
    withTrace.memberTrace = [&](const QString &event) {
        if (event == QLatin1String("-QCoreTaskScheduler2")) {
            atSchedulerEnd = devices->count();
            devices->notify(nullptr, IfDeviceManager::DeviceRemoved);
        }
    };
    auto kiv = std::make_unique<QKiv>(qApp, m_core.get(), withTrace);
    emit kiv->connection()->loadSettings(); // the layout manager follows the devices
    EXPECT_GT(devices->count(), before);

    kiv.reset();
    EXPECT_EQ(atSchedulerEnd, before);
}

// The connection manager asks the operator for what a central-server profile
// lacks through the profile form in its connect mode.
TEST_F(QKivTest, IncompleteCentralAddressesAreCompletedInTheProfileForm)
{
    QKiv *kiv = makeKiv();
    const QConnectionManager::AddressEditor editor = kiv->connection()->addressEditor();
    ASSERT_TRUE(editor);
    QConnectionAddress address;
    address.serverManager = true;
    address.address = QStringLiteral("cs.example");
    address.port = 4000;
    address.login = QStringLiteral("operator");
    ASSERT_FALSE(address.isComplete());

    layoutview::ModalDriver driver;
    driver.then([](QWidget *window) {
        auto *form = qobject_cast<QConnectionEditWidget *>(window);
        ASSERT_NE(form, nullptr);
        EXPECT_FALSE(form->isEditMode());
        form->findChild<QLineEdit *>(QStringLiteral("passwordLineEdit"))->setText("typed");
        form->connectAddress();
    });
    QConnectionAddress completed = address;
    EXPECT_TRUE(editor(completed));
    EXPECT_TRUE(completed.isComplete());
    EXPECT_EQ(completed.password, QStringLiteral("typed"));
    EXPECT_EQ(completed.address, QStringLiteral("cs.example"));

    // Cancelled: the connection is not made.
    driver.then([](QWidget *window) {
        ASSERT_NE(qobject_cast<QConnectionEditWidget *>(window), nullptr);
        qobject_cast<QDialog *>(window)->reject();
    });
    QConnectionAddress cancelled = address;
    EXPECT_FALSE(editor(cancelled));
    EXPECT_TRUE(driver.unexpected.isEmpty());
}

TEST_F(QKivTest, AccessorsFacesAndMetaObject)
{
    QKiv *kiv = makeKiv();
    KivInterface *face = kiv;

    EXPECT_EQ(face->core(), m_core.get());
    const std::pair<const char *, const void *> members[] = {
        {"guiThread", face->guiThread()}, {"cmdLine", face->cmdLine()},
        {"log", face->log()},             {"settings", face->settings()},
        {"actions", face->actions()},     {"views", face->views()},
        {"admin", face->admin()},         {"windows", face->windows()},
        {"menu", face->menu()},           {"icons", face->icons()},
        {"message", face->message()},     {"plugins", face->plugins()},
        {"input", face->input()},         {"layouts", face->layouts()},
        {"connection", face->connection()}, {"dealers", face->dealers()},
        {"current", face->current()},     {"video", face->video()},
        {"joysticks", face->joysticks()}, {"ptz", face->ptz()},
        {"audio", face->audio()},         {"archive", face->archive()},
        {"emaps", face->emaps()},
    };
    for (const auto &[name, pointer] : members)
        EXPECT_NE(pointer, nullptr) << name;
    // Both faces give the same object.
    EXPECT_EQ(face->settings(), static_cast<SettingsManagerInterface *>(kiv->settings()));
    EXPECT_EQ(face->ptz(), static_cast<PTZManagerInterface *>(kiv->ptz()));

    // The interface cast answers the class name, the interface name and its id.
    QObject *object = kiv;
    EXPECT_EQ(qobject_cast<KivInterface *>(object), face);
    EXPECT_EQ(object->qt_metacast("KivInterface"), static_cast<void *>(face));
    EXPECT_EQ(object->qt_metacast("com.tesmo.Kiv.KivInterface/1.0"), static_cast<void *>(face));
    EXPECT_EQ(object->qt_metacast("QKiv"), static_cast<void *>(kiv));

    // Properties read the concrete accessors.
    EXPECT_EQ(object->property("connection").value<QObject *>(), kiv->connection());
    EXPECT_EQ(object->property("ptz").value<QObject *>(), kiv->ptz());
    EXPECT_EQ(object->property("archive").value<QObject *>(), kiv->archive());
    EXPECT_EQ(object->property("logView").value<QObject *>(), kiv->logView());
    ASSERT_NE(kiv->logView(), nullptr);
    EXPECT_FALSE(kiv->logView()->isVisible());

    const QMetaObject *meta = kiv->metaObject();
    const int info = meta->indexOfClassInfo("ClassID");
    ASSERT_GE(info, 0);
    EXPECT_STREQ(meta->classInfo(info).value(), "{88C7786D-D2D9-4a99-9801-AD6CA7F6927F}");
    EXPECT_GE(meta->indexOfSlot("joysticks()"), 0);
    EXPECT_GE(meta->indexOfSignal("mouseDragMoved(QWidget*,QDragMoveEvent*)"), 0);

    kiv->exitApplication();
    EXPECT_TRUE(kiv->isExiting());
}

TEST_F(QKivTest, OptionsSetTheSettingsPathTraceAndBranding)
{
    {
        QKiv *kiv = makeKiv();
        EXPECT_EQ(kiv->settingsDirectory(), settingsDir());
        EXPECT_EQ(kiv->settings()->localFileName(), settingsDir() + QStringLiteral("/kiv.ini"));
        EXPECT_FALSE(kiv->log()->trace());
        // The settings path is reported in the core log.
        IfAppLog *coreLog = kiv->log()->coreLog();
        ASSERT_NE(coreLog, nullptr);
        QStringList lines;
        coreLog->lines(lines, 0);
        EXPECT_TRUE(lines.filter(QStringLiteral("Settings path: \"%1\"").arg(settingsDir())).size()
                    == 1);
    }
    // Only the presence of "guitrace" counts.
    EXPECT_TRUE(makeKiv({QStringLiteral("-guitrace")})->log()->trace());

    // Without "settings_path" the settings live in KIV/gui below the home
    // folder.
    const QByteArray home = qgetenv("HOME");
    const QString appName = QCoreApplication::applicationName();
    qputenv("HOME", path().toLocal8Bit());
    QCoreApplication::setApplicationName(QStringLiteral("KIV"));
    QKiv::Setup noPath = setup();
    noPath.arguments = QStringList{QStringLiteral("kiv_client_tests")};
    m_kiv = std::make_unique<QKiv>(qApp, m_core.get(), noPath);
    EXPECT_EQ(QDir::cleanPath(m_kiv->settingsDirectory()),
              QDir::cleanPath(QDir::homePath() + QStringLiteral("/KIV/gui")));
    m_kiv.reset();
    QCoreApplication::setApplicationName(appName);
    qputenv("HOME", home);
}

TEST_F(QKivTest, KeyEventsReachTheShortcutManagerOutsideTextEntry)
{
    QKiv *kiv = makeKiv();
    const int bound = Qt::Key_F5;
    ASSERT_TRUE(kiv->plugins()->removePlugin(QStringLiteral("ShortcutsKeyboard")));
    auto *shortcuts = new RecordingShortcuts(kiv, {bound});
    ASSERT_TRUE(kiv->plugins()->addPlugin(QStringLiteral("ShortcutsKeyboard"), shortcuts));

    QWidget plain;
    QLineEdit lineEdit;
    QTextEdit textEdit;
    QPlainTextEdit plainTextEdit;
    QWidget named;
    named.setObjectName(QStringLiteral("my_quickAccessDialog_1"));

    const auto send = [](QObject *target, QEvent::Type type, int key, bool repeat,
                         Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QKeyEvent event(type, key, modifiers, QString(), repeat);
        return QCoreApplication::sendEvent(target, &event);
    };

    struct Case
    {
        const char *what;
        QObject *target;
        QEvent::Type type;
        int key;
        bool repeat;
        QStringList calls;
        bool consumed;
    };
    const QString code = QString::number(bound);
    const QString other = QString::number(int(Qt::Key_A));
    const Case cases[] = {
        {"bound press", &plain, QEvent::KeyPress, bound, false, {"press " + code}, true},
        {"bound release", &plain, QEvent::KeyRelease, bound, false, {"release " + code}, true},
        {"unbound press", &plain, QEvent::KeyPress, Qt::Key_A, false, {"press " + other}, false},
        {"bound repeat", &plain, QEvent::KeyPress, bound, true, {"has " + code}, true},
        {"unbound repeat", &plain, QEvent::KeyPress, Qt::Key_A, true, {"has " + other}, false},
        {"line edit", &lineEdit, QEvent::KeyPress, bound, false, {}, false},
        {"text edit", &textEdit, QEvent::KeyPress, bound, false, {}, false},
        {"plain text edit", &plainTextEdit, QEvent::KeyPress, bound, false, {}, false},
        {"quick access name", &named, QEvent::KeyPress, bound, false, {}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        shortcuts->calls.clear();
        const bool consumed = send(c.target, c.type, c.key, c.repeat);
        kiv->endHeldKeyReleaseGrace(); // no press of the key follows
        EXPECT_EQ(shortcuts->calls, c.calls);
        if (c.consumed) {
            EXPECT_TRUE(consumed);
        }
    }

    // A key that reaches a widget through its window is handled once, at the
    // focus widget, so text entry is still recognised.
    for (QWidget *focus : {static_cast<QWidget *>(&plain), static_cast<QWidget *>(&lineEdit)}) {
        SCOPED_TRACE(focus->metaObject()->className());
        focus->show();
        focus->activateWindow();
        focus->setFocus();
        ASSERT_TRUE(kivtest::waitUntil([focus] { return focus->hasFocus(); }));
        shortcuts->calls.clear();
        send(focus->windowHandle(), QEvent::KeyPress, Qt::Key_A, false);
        EXPECT_EQ(shortcuts->calls, focus == &plain ? QStringList{"press " + other} : QStringList{});
        focus->hide();
    }

    // Modifiers are part of the code.
    shortcuts->calls.clear();
    send(&plain, QEvent::KeyPress, Qt::Key_A, false, Qt::ControlModifier);
    EXPECT_EQ(shortcuts->calls,
              QStringList{QStringLiteral("press %1").arg(int(Qt::ControlModifier) | Qt::Key_A)});

    // Without the shortcut manager keys pass untouched.
    ASSERT_TRUE(kiv->plugins()->removePlugin(QStringLiteral("ShortcutsKeyboard")));
    QKeyEvent press(QEvent::KeyPress, bound, Qt::NoModifier);
    EXPECT_FALSE(kiv->eventFilter(&plain, &press));
}

// Keys typed into a spin box, a date or time edit or an editable combo box
// go to its line edit, even those the default shortcuts bind (the arrows,
// + and - move and zoom a PTZ camera); elsewhere the shortcuts keep them.
TEST_F(QKivTest, TypedKeysStayWithSpinBoxesDateEditsAndEditableComboBoxes)
{
    QKiv *kiv = makeKiv();
    // The shortcuts act while a profile is connected.
    ASSERT_TRUE(kiv->connection()->connect(QStringLiteral("default"), QStringLiteral("Default")));
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *spin = new QSpinBox;
    spin->setRange(0, 100000);
    spin->setValue(5000);
    auto *date = new QDateEdit(QDate(2024, 5, 10));
    auto *combo = new QComboBox;
    combo->setEditable(true);
    combo->addItems({QStringLiteral("25"), QStringLiteral("30")});
    auto *plain = new QWidget;
    plain->setFocusPolicy(Qt::StrongFocus);
    for (QWidget *w : {static_cast<QWidget *>(spin), static_cast<QWidget *>(date),
                       static_cast<QWidget *>(combo), plain})
        layout->addWidget(w);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(kivtest::waitUntil([&] { return window.isActiveWindow(); }));

    // A key pressed and released at the window, which hands it to the focus
    // widget.
    const auto type = [&](QWidget *focus, int key, const QString &text) {
        focus->setFocus();
        EXPECT_TRUE(kivtest::waitUntil([focus] { return focus->hasFocus(); }));
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QCoreApplication::sendEvent(window.windowHandle(), &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QCoreApplication::sendEvent(window.windowHandle(), &release);
    };

    type(spin, Qt::Key_Up, QString());
    EXPECT_EQ(spin->value(), 5001);
    type(spin, Qt::Key_Down, QString());
    type(spin, Qt::Key_Down, QString());
    EXPECT_EQ(spin->value(), 4999);

    type(date, Qt::Key_Up, QString());
    EXPECT_NE(date->date(), QDate(2024, 5, 10));
    type(date, Qt::Key_Down, QString());
    EXPECT_EQ(date->date(), QDate(2024, 5, 10));

    combo->lineEdit()->setText(QStringLiteral("2"));
    combo->lineEdit()->end(false);
    type(combo, Qt::Key_Plus, QStringLiteral("+"));
    type(combo, Qt::Key_Minus, QStringLiteral("-"));
    EXPECT_EQ(combo->currentText(), "2+-");

    // Outside text entry the default shortcut takes the arrow before the
    // widget sees it.
    KeyRecorder reached;
    plain->installEventFilter(&reached);
    type(plain, Qt::Key_Up, QString());
    type(plain, Qt::Key_A, QStringLiteral("a"));
    EXPECT_EQ(reached.keys, QList<int>{Qt::Key_A});

    kiv->connection()->disconnect();
}

// Keys that steer the focused widget stay with it even where the default
// shortcuts bind them (the arrows move a PTZ camera): Down moves the
// selection in the Servers tree and in the configuration tree. On the video
// wall the same keys move the current camera, and a held move stops at the
// release wherever the focus has gone meanwhile.
TEST_F(QKivTest, KeysSteerTheFocusedTreeAndMoveTheCameraOnTheVideoWall)
{
    QKiv *kiv = makeKiv();
    kivtest::FakeDevice device(kiv->guiThread());
    ASSERT_TRUE(device.init(m_core.get(), filePath(QStringLiteral("device"))));
    ASSERT_TRUE(device.addCamera(0, QStringLiteral("Gate")));
    ASSERT_TRUE(device.addCamera(1, QStringLiteral("Yard")));
    ASSERT_TRUE(kiv->connection()->connect(QStringLiteral("default"), QStringLiteral("Default")));
    kiv->admin()->logInWithoutPassword(); // opens the configuration tree
    kiv->current()->setDevice(device.deviceName());
    kiv->current()->setVideoChannel(device.cameraKey(0));

    QWidget window;
    window.resize(900, 700);
    auto *layout = new QHBoxLayout(&window);
    const auto view = [&](const char *id) {
        QViewWidget *made = kiv->views()->createView(&window, QString::fromLatin1(id), nullptr,
                                                     nullptr, QContextData());
        layout->addWidget(made);
        return made;
    };
    auto *servers = qobject_cast<QServersView *>(view("ServersView"));
    QViewWidget *configuration = view("ConfigView");
    auto *wall = qobject_cast<QGridLayoutViewHost *>(view("WindowMainView"));
    ASSERT_TRUE(servers && configuration && wall);
    QTreeWidget *serversTree = servers->devicesWidget();
    auto *configurationTree
        = configuration->findChild<QTreeWidget *>(QStringLiteral("configTreeWidget"));
    ASSERT_NE(configurationTree, nullptr);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(kivtest::waitUntil([&] { return window.isActiveWindow(); }));
    // The client's own pages: a tree of a few entries.
    auto *configurationDevices = configuration->findChild<QXmlComboBox *>();
    ASSERT_NE(configurationDevices, nullptr);
    configurationDevices->setSelectedObject(QStringLiteral("kiv"));
    for (QTreeWidget *tree : {serversTree, configurationTree}) {
        ASSERT_TRUE(kivtest::waitUntil([tree] {
            return tree->topLevelItemCount() > 0 && tree->itemBelow(tree->topLevelItem(0));
        })) << tree->objectName().toStdString();
    }

    const auto send = [](QObject *to, QEvent::Type type, int key) {
        QKeyEvent event(type, key, Qt::NoModifier);
        QCoreApplication::sendEvent(to, &event);
    };
    // Pressed and released at the window, which hands the key to the focus.
    const auto type = [&](QWidget *focus, int key) {
        focus->setFocus();
        EXPECT_TRUE(kivtest::waitUntil([focus] { return focus->hasFocus(); }));
        send(window.windowHandle(), QEvent::KeyPress, key);
        send(window.windowHandle(), QEvent::KeyRelease, key);
    };
    // The PTZ moves camera 0 was sent since the last call.
    std::size_t taken = 0;
    const auto moves = [&] { return ptzMoves(device, taken); };

    for (QTreeWidget *tree : {serversTree, configurationTree}) {
        SCOPED_TRACE(tree->objectName().toStdString());
        QTreeWidgetItem *first = tree->topLevelItem(0);
        tree->setCurrentItem(first);
        type(tree, Qt::Key_Down);
        EXPECT_EQ(tree->currentItem(), tree->itemBelow(first));
        type(tree, Qt::Key_Up);
        EXPECT_EQ(tree->currentItem(), first);
        // Up on the first row moves nothing, the camera included.
        type(tree, Qt::Key_Up);
        EXPECT_EQ(tree->currentItem(), first);
        EXPECT_EQ(moves(), QStringList());
    }

    // The configuration screen's device box: its popup, opened, moved in with
    // an arrow (the client is the last entry) and closed with Escape, keeps the client's pages and moves no
    // camera.
    configurationTree->setCurrentItem(configurationTree->topLevelItem(0));
    const QString page = configurationTree->currentItem()->text(0);
    type(configurationDevices, Qt::Key_Space);
    QTreeWidget *popup = configurationDevices->tree();
    ASSERT_TRUE(kivtest::waitUntil([&] { return popup->isVisible(); }));
    const QTreeWidgetItem *opened = popup->currentItem();
    // The popup's own window gets the keys while it is open.
    QWindow *popupWindow = popup->window()->windowHandle();
    ASSERT_NE(popupWindow, nullptr);
    send(popupWindow, QEvent::KeyPress, Qt::Key_Up);
    send(popupWindow, QEvent::KeyRelease, Qt::Key_Up);
    EXPECT_NE(popup->currentItem(), opened);
    send(popupWindow, QEvent::KeyPress, Qt::Key_Escape);
    send(popupWindow, QEvent::KeyRelease, Qt::Key_Escape);
    ASSERT_TRUE(kivtest::waitUntil([&] { return !popup->isVisible(); }));
    EXPECT_EQ(configurationDevices->selectedObject(), QStringLiteral("kiv"));
    ASSERT_NE(configurationTree->currentItem(), nullptr);
    EXPECT_EQ(configurationTree->currentItem()->text(0), page);
    EXPECT_EQ(moves(), QStringList());

    // The video wall: its OpenGL window gets the keys that reach it.
    QWindow *glWindow = wall->gridView()->glWindow();
    ASSERT_NE(glWindow, nullptr);
    send(glWindow, QEvent::KeyPress, Qt::Key_Up);
    const QStringList started = moves();
    ASSERT_EQ(started.size(), 1);
    EXPECT_TRUE(started[0].startsWith(QStringLiteral("0 "))) << started[0].toStdString();
    EXPECT_NE(started[0], QStringLiteral("0 0"));
    send(glWindow, QEvent::KeyRelease, Qt::Key_Up);
    kiv->endHeldKeyReleaseGrace(); // no press of the key follows
    EXPECT_EQ(moves(), QStringList {QStringLiteral("0 0")});

    // Held on the wall, released in a tree: the camera still stops.
    send(glWindow, QEvent::KeyPress, Qt::Key_Up);
    EXPECT_EQ(moves().size(), 1);
    serversTree->setFocus();
    ASSERT_TRUE(kivtest::waitUntil([&] { return serversTree->hasFocus(); }));
    send(window.windowHandle(), QEvent::KeyRelease, Qt::Key_Up);
    kiv->endHeldKeyReleaseGrace();
    EXPECT_EQ(moves(), QStringList {QStringLiteral("0 0")});

    window.hide();
    kiv->connection()->disconnect();
    device.exit();
}

// Every PTZ move a held key started stops: at the key's release whatever
// the modifiers are then, and as soon as the focus leaves the place of the
// press or its window is deactivated while the key is held (the release goes
// elsewhere then, perhaps to another program).
TEST_F(QKivTest, AHeldMoveStopsAtItsReleaseWhateverTheModifiersAndWhenTheFocusGoes)
{
    QKiv *kiv = makeKiv();
    kivtest::FakeDevice device(kiv->guiThread());
    QWidget window;
    QGridLayoutViewHost *wall = wallOnCamera(kiv, device, window);
    ASSERT_NE(wall, nullptr);
    auto *plain = new QWidget;
    plain->setFocusPolicy(Qt::StrongFocus);
    window.layout()->addWidget(plain);
    QWidget elsewhere; // another window of the application
    elsewhere.resize(200, 100);
    ASSERT_TRUE(activate(&window));
    QWindow *glWindow = wall->gridView()->glWindow();
    ASSERT_NE(glWindow, nullptr);

    const auto send = [](QObject *to, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers) {
        QKeyEvent event(type, key, modifiers);
        QCoreApplication::sendEvent(to, &event);
    };
    std::size_t taken = 0;
    const auto moves = [&] { return ptzMoves(device, taken); };
    // A tilt of camera 0, not a pan.
    const auto tilts = [](const QStringList &sent) {
        return sent.size() == 1 && sent[0].startsWith(QStringLiteral("0 "))
            && sent[0] != QStringLiteral("0 0");
    };

    // Up, then Shift, then Up let go: the release comes with Shift.
    send(glWindow, QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    const QStringList started = moves();
    EXPECT_TRUE(tilts(started)) << qPrintable(started.join('|'));
    send(glWindow, QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
    send(glWindow, QEvent::KeyRelease, Qt::Key_Up, Qt::ShiftModifier);
    kiv->endHeldKeyReleaseGrace(); // no press of the key follows
    EXPECT_EQ(moves(), QStringList{QStringLiteral("0 0")});
    send(glWindow, QEvent::KeyRelease, Qt::Key_Shift, Qt::ShiftModifier);
    EXPECT_EQ(moves(), QStringList());
    // Left after that pans only, and stops with both speeds 0.
    send(glWindow, QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
    const QStringList panned = moves();
    ASSERT_EQ(panned.size(), 1);
    EXPECT_TRUE(panned[0].endsWith(QStringLiteral(" 0")) && !panned[0].startsWith(QStringLiteral("0 ")))
        << panned[0].toStdString();
    send(glWindow, QEvent::KeyRelease, Qt::Key_Left, Qt::NoModifier);
    kiv->endHeldKeyReleaseGrace();
    EXPECT_EQ(moves(), QStringList{QStringLiteral("0 0")});

    // Up held on the focused wall; the focus goes to another window: the
    // camera stops then, and the release elsewhere sends nothing more.
    glWindow->requestActivate();
    ASSERT_TRUE(kivtest::waitUntil([&] { return QGuiApplication::focusWindow() == glWindow; }));
    send(glWindow, QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    EXPECT_TRUE(tilts(moves()));
    ASSERT_TRUE(activate(&elsewhere));
    ASSERT_TRUE(kivtest::waitUntil([&] { return QGuiApplication::focusWindow() != glWindow; }));
    EXPECT_EQ(moves(), QStringList{QStringLiteral("0 0")});
    send(elsewhere.windowHandle(), QEvent::KeyRelease, Qt::Key_Up, Qt::NoModifier);
    EXPECT_EQ(moves(), QStringList());

    // Up held at a widget of the window, which is then deactivated.
    ASSERT_TRUE(activate(&window));
    plain->setFocus();
    ASSERT_TRUE(kivtest::waitUntil([&] { return plain->hasFocus(); }));
    send(window.windowHandle(), QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    EXPECT_TRUE(tilts(moves()));
    ASSERT_TRUE(activate(&elsewhere));
    EXPECT_FALSE(window.isActiveWindow());
    EXPECT_EQ(moves(), QStringList{QStringLiteral("0 0")});

    elsewhere.hide();
    window.hide();
    kiv->connection()->disconnect();
    device.exit();
}

// A held arrow moves the camera steadily: the display's auto-repeat, whose
// release and press may come as separate events not marked as repeats, and
// Shift pressed and let go meanwhile send no stop and no new start. The
// key's release stops the move once no press of it follows at once (its
// grace over, here through the test seam, and by itself with the grace the
// program uses), whatever the modifiers; so do the focus going to another
// window and a press the display's clock puts well after the release.
TEST_F(QKivTest, AHeldKeyMovesSteadilyThroughUnmarkedRepeatsAndModifiers)
{
    QKiv *kiv = makeKiv();
    // The grace ends through the seam only, until the last case.
    kiv->setHeldKeyReleaseGrace(std::chrono::hours(1));
    kivtest::FakeDevice device(kiv->guiThread());
    QWidget window;
    QGridLayoutViewHost *wall = wallOnCamera(kiv, device, window);
    ASSERT_NE(wall, nullptr);
    QWidget elsewhere; // another window of the application
    elsewhere.resize(200, 100);
    ASSERT_TRUE(activate(&window));
    QWindow *glWindow = wall->gridView()->glWindow();
    ASSERT_NE(glWindow, nullptr);

    // Separate events, not marked as repeats unless `repeat`; `stamp` is the
    // display's time of the event (0: unknown, as from a synthetic source).
    const auto send = [&](QEvent::Type type, int key, Qt::KeyboardModifiers modifiers,
                          quint64 stamp = 0, bool repeat = false) {
        QKeyEvent event(type, key, modifiers, QString(), repeat);
        event.setTimestamp(stamp);
        QCoreApplication::sendEvent(glWindow, &event);
    };
    std::size_t taken = 0;
    const auto moves = [&] { return ptzMoves(device, taken); };
    const auto tilts = [](const QStringList &sent) {
        return sent.size() == 1 && sent[0].startsWith(QStringLiteral("0 "))
            && sent[0] != QStringLiteral("0 0");
    };
    const QStringList stop{QStringLiteral("0 0")};

    // Held: unmarked release and press pairs, a marked one, then Shift
    // pressed and the pairs coming with it, then Shift let go.
    send(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    const QStringList started = moves();
    ASSERT_TRUE(tilts(started)) << qPrintable(started.join('|'));
    for (int i = 0; i < 5; ++i) {
        send(QEvent::KeyRelease, Qt::Key_Up, Qt::NoModifier);
        send(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    }
    send(QEvent::KeyRelease, Qt::Key_Up, Qt::NoModifier, 0, true);
    send(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier, 0, true);
    EXPECT_EQ(moves(), QStringList());
    send(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
    kiv->endHeldKeyReleaseGrace(); // nothing waits: the key is still held
    EXPECT_EQ(moves(), QStringList());
    for (int i = 0; i < 5; ++i) {
        send(QEvent::KeyRelease, Qt::Key_Up, Qt::ShiftModifier);
        send(QEvent::KeyPress, Qt::Key_Up, Qt::ShiftModifier);
    }
    send(QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier);
    send(QEvent::KeyRelease, Qt::Key_Up, Qt::NoModifier);
    send(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    kiv->endHeldKeyReleaseGrace();
    EXPECT_EQ(moves(), QStringList());

    // Let go with Shift held: the move stops once no press follows.
    send(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
    send(QEvent::KeyRelease, Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(moves(), QStringList());
    kiv->endHeldKeyReleaseGrace();
    EXPECT_EQ(moves(), stop);
    send(QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier);
    EXPECT_EQ(moves(), QStringList());

    // By the display's clock: a press at the time of the release is a
    // repeat; one later than the grace after it is a new press.
    const quint64 grace = std::chrono::milliseconds(std::chrono::hours(1)).count();
    send(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier, 1000);
    EXPECT_TRUE(tilts(moves()));
    send(QEvent::KeyRelease, Qt::Key_Up, Qt::NoModifier, 2000);
    send(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier, 2000);
    EXPECT_EQ(moves(), QStringList());
    send(QEvent::KeyRelease, Qt::Key_Up, Qt::NoModifier, 3000);
    send(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier, 3001 + grace);
    const QStringList again = moves();
    ASSERT_EQ(again.size(), 2) << qPrintable(again.join('|'));
    EXPECT_EQ(again[0], stop[0]);
    EXPECT_TRUE(tilts({again[1]})) << qPrintable(again.join('|'));

    // Released, its grace not over, when the focus goes to another window:
    // the camera stops then, and the release's grace sends nothing more.
    send(QEvent::KeyRelease, Qt::Key_Up, Qt::NoModifier);
    ASSERT_TRUE(activate(&elsewhere));
    EXPECT_EQ(moves(), stop);
    kiv->endHeldKeyReleaseGrace();
    EXPECT_EQ(moves(), QStringList());

    // Held, then the window deactivated.
    ASSERT_TRUE(activate(&window));
    send(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    EXPECT_TRUE(tilts(moves()));
    send(QEvent::KeyRelease, Qt::Key_Up, Qt::NoModifier);
    send(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    ASSERT_TRUE(activate(&elsewhere));
    EXPECT_FALSE(window.isActiveWindow());
    EXPECT_EQ(moves(), stop);

    // With the program's own grace the release counts by itself.
    kiv->setHeldKeyReleaseGrace(QKiv::HeldKeyReleaseGrace);
    ASSERT_TRUE(activate(&window));
    send(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    EXPECT_TRUE(tilts(moves()));
    send(QEvent::KeyRelease, Qt::Key_Up, Qt::NoModifier);
    QStringList stopped;
    EXPECT_TRUE(kivtest::waitUntil([&] {
        stopped += moves();
        return !stopped.isEmpty();
    }));
    EXPECT_EQ(stopped, stop);

    elsewhere.hide();
    window.hide();
    kiv->connection()->disconnect();
    device.exit();
}

TEST_F(QKivTest, MouseEventsOfWidgetsAreAnnounced)
{
    QKiv *kiv = makeKiv();
    QWidget widget;
    QStringList seen;
    QObject::connect(kiv, &QKiv::mouseMoved, [&](QWidget *w, QMouseEvent *) {
        seen << QStringLiteral("move %1").arg(w == &widget);
    });
    QObject::connect(kiv, &QKiv::mousePressed, [&](QWidget *w, QMouseEvent *) {
        seen << QStringLiteral("press %1").arg(w == &widget);
    });
    QObject::connect(kiv, &QKiv::mouseReleased, [&](QWidget *w, QMouseEvent *) {
        seen << QStringLiteral("release %1").arg(w == &widget);
    });

    const QPointF at(3, 4);
    for (QEvent::Type type :
         {QEvent::MouseMove, QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, at, at, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        EXPECT_FALSE(kiv->eventFilter(&widget, &event));
        QObject notWidget;
        EXPECT_FALSE(kiv->eventFilter(&notWidget, &event));
    }
    EXPECT_EQ(seen, (QStringList{"move 1", "press 1", "release 1"}));
}

TEST_F(QKivTest, ConnectionStateMakesAndDropsTheToolbox)
{
    QKiv *kiv = makeKiv();
    QConnectionManager *connection = kiv->connection();
    EXPECT_EQ(kiv->toolboxView(), nullptr);

    emit connection->connectionStateChanged(true);
    QPointer<QToolboxView> first = kiv->toolboxView();
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(kiv->property("toolboxView").value<QObject *>(), first.data());
    EXPECT_TRUE(kiv->joysticks()->isEnabled());
    // The PTZ control panel comes and goes with it, hidden until shown.
    QPointer<QWidget> panel = kiv->ptzControlView();
    ASSERT_FALSE(panel.isNull());
    EXPECT_TRUE(panel->inherits("QPtzControlView"));
    EXPECT_TRUE(panel->isHidden());
    EXPECT_EQ(kiv->property("ptzControlView").value<QObject *>(), panel.data());

    emit connection->connectionStateChanged(false);
    EXPECT_TRUE(first.isNull());
    EXPECT_TRUE(panel.isNull());
    EXPECT_EQ(kiv->property("ptzControlView").value<QObject *>(), nullptr);
    EXPECT_EQ(kiv->toolboxView(), nullptr);
    EXPECT_EQ(kiv->property("toolboxView").value<QObject *>(), nullptr);
    EXPECT_FALSE(kiv->joysticks()->isEnabled());

    emit connection->connectionStateChanged(true);
    ASSERT_NE(kiv->toolboxView(), nullptr);
    // Left open at destruction: it goes with the application object.
    QPointer<QToolboxView> second = kiv->toolboxView();
    m_kiv.reset();
    EXPECT_TRUE(second.isNull());
}

TEST_F(QKivTest, ViewsAndLayersAreCreatableByName)
{
    QKiv *kiv = makeKiv();
    QViewManager *views = kiv->views();

    for (const char *id : {"LogView", "GridLayoutManager", "ToolboxView", "LayoutsToolBar",
                           "ArchPlayerView", "video", "WindowMainView"})
        EXPECT_TRUE(views->contains(QString::fromLatin1(id))) << id;
    EXPECT_FALSE(views->contains(QStringLiteral("emap")));
    EXPECT_FALSE(views->contains(QStringLiteral("EmapManagerView")));
    EXPECT_TRUE(views->hasFlags(QStringLiteral("LogView"), 0x06));
    EXPECT_TRUE(views->hasFlags(QStringLiteral("WindowMainView"), 0x3c));
    EXPECT_TRUE(views->hasFlags(QStringLiteral("ToolAreaView"), 0x0b));
    EXPECT_EQ(views->text(QStringLiteral("ToolAreaView")), QStringLiteral("Toolbar"));
    EXPECT_TRUE(views->hasFlags(QStringLiteral("ServersView"), 0x09));
    EXPECT_EQ(views->icon(QStringLiteral("ServersView")), QStringLiteral("tarn"));
    EXPECT_TRUE(views->hasFlags(QStringLiteral("WebView"), 0x07));
    EXPECT_EQ(views->text(QStringLiteral("WebView")), QStringLiteral("Web browser"));
    EXPECT_EQ(views->icon(QStringLiteral("WebView")), QStringLiteral("web"));
    EXPECT_EQ(views->text(QStringLiteral("ArchPlayerView")), QStringLiteral("Archive cursor"));
    // Creatable by id, listed nowhere.
    EXPECT_TRUE(views->contains(QStringLiteral("ShortcutConfigView")));
    EXPECT_FALSE(listed([views](QDomNode node) { views->appendAllItems(node); })
                     .contains(QStringLiteral("ShortcutConfigView")));

    // Only categorised views are listed; "video" carries the bit but is not.
    const QStringList toolbox = listed([views](QDomNode node) { views->appendItems(node, {}, 0x02); });
    EXPECT_TRUE(toolbox.contains(QStringLiteral("LogView")));
    EXPECT_TRUE(toolbox.contains(QStringLiteral("ArchPlayerView")));
    EXPECT_FALSE(toolbox.contains(QStringLiteral("video")));
    EXPECT_FALSE(toolbox.contains(QStringLiteral("GridLayoutManager")));

    std::unique_ptr<QViewWidget> log(views->createView(nullptr, QStringLiteral("LogView"), nullptr,
                                                       nullptr, QContextData()));
    auto *host = qobject_cast<QLogViewHost *>(log.get());
    ASSERT_NE(host, nullptr);
    EXPECT_NE(host->logView(), nullptr);
    std::unique_ptr<QViewWidget> grid(views->createView(
        nullptr, QStringLiteral("WindowMainView"), nullptr, nullptr, QContextData()));
    auto *gridHost = qobject_cast<QGridLayoutViewHost *>(grid.get());
    ASSERT_NE(gridHost, nullptr);
    EXPECT_NE(gridHost->gridView(), nullptr);
    grid.reset();

    EXPECT_EQ(kiv->video()->layerFactoryCount(), 9);

    // The client's own configuration pages are announced as device "kiv".
    IfDeviceInfo *info = nullptr;
    ASSERT_TRUE(m_core->deviceManager()->deviceInfo(QStringLiteral("kiv"), &info));
    EXPECT_EQ(info->kind(), QStringLiteral("kiv"));
    EXPECT_EQ(info->title(), QStringLiteral("KIV Client"));
    EXPECT_TRUE(info->isConnected());
    QDomDocument menu;
    QDomElement root = menu.createElement(QStringLiteral("item"));
    menu.appendChild(root);
    info->fillMenu(QString(), root, true, 0, 0, true, QString());
    info->release();
    EXPECT_TRUE(menu.toString().contains(QStringLiteral("Keyboard shortcuts")));
    EXPECT_TRUE(menu.toString().contains(QStringLiteral("General settings")));

    // The scheduler catalogue has the client's group with its four actions,
    // whose dialogs and the task editor are creatable by id.
    EXPECT_FALSE(m_core->schedulerItemFactory()->addGroup(QStringLiteral("gui"), QStringLiteral("x")));
    QDomDocument actions;
    QDomElement actionRoot = actions.createElement(QStringLiteral("item"));
    actions.appendChild(actionRoot);
    m_core->schedulerItemFactory()->fillMenu(actionRoot, QStringLiteral("gui"), 4);
    for (const char *type : {"SchedulerLayoutAction", "SchedulerMessageAction",
                             "SchedulerAudioAction", "SchedulerPlaySoundAction"})
        EXPECT_TRUE(actions.toString().contains(QLatin1String(type))) << type;
    for (const char *id : {"SchedulerConfigView", "SchedulerOutputEventConfig", "VideoMotionConfig",
                           "TimeTableEventConfig", "SchedulerStartProgramActionConfig",
                           "SchedulerLayoutActionConfig", "SchedulerPlaySoundActionConfig"})
        EXPECT_TRUE(views->contains(QString::fromLatin1(id))) << id;
}

TEST_F(QKivTest, EmapViewsFollowTheOption)
{
    const std::pair<const char *, bool> cases[] = {
        {"true", true}, {"1", true}, {"false", false}, {"0", false}};
    for (const auto &[value, registered] : cases) {
        SCOPED_TRACE(value);
        QKiv *kiv = makeKiv({QStringLiteral("-kiv.emap"), QString::fromLatin1(value)});
        EXPECT_EQ(kiv->views()->contains(QStringLiteral("emap")), registered);
        EXPECT_EQ(kiv->views()->contains(QStringLiteral("EmapManagerView")), registered);
        EXPECT_EQ(kiv->actions()->contains(QStringLiteral("emap")), registered);
        if (registered) {
            const QStringList other = listed([kiv](QDomNode node) {
                kiv->views()->appendItems(node, QStringLiteral("Other"), 0);
            });
            EXPECT_TRUE(other.contains(QStringLiteral("emap")));
        }
        m_kiv.reset();
    }
}

TEST_F(QKivTest, ActionsMenuQuickAccessAndShortcuts)
{
    QKiv *kiv = makeKiv({QStringLiteral("-presets"), QStringLiteral("3")});
    QActionManager *actions = kiv->actions();

    // Grouped factories are found by the part before the first ".".
    for (const char *name : {"PtzMove.up_left", "current.window.n1", "PtzPreset.recall.2",
                             "ArchiveAction.play", "JoyPtzZoom", "AdminLoginAction"}) {
        std::unique_ptr<QAction> action(
            actions->createAction(nullptr, QString::fromLatin1(name), QContextData()));
        EXPECT_NE(action, nullptr) << name;
    }
    EXPECT_FALSE(actions->contains(QStringLiteral("emap")));

    // Window actions list the windows whose object exists.
    QObject window;
    window.setProperty("title", QStringLiteral("Monitor 1"));
    ASSERT_TRUE(kiv->windows()->registerWindow(QStringLiteral("window.n1"), {}, &window));
    ASSERT_TRUE(kiv->windows()->registerWindow(QStringLiteral("window.n2"), {}, nullptr));
    QDomDocument windows;
    QDomElement windowRoot = windows.createElement(QStringLiteral("item"));
    windows.appendChild(windowRoot);
    actions->appendItems(windowRoot, QStringLiteral("Windows"), 0);
    QStringList windowItems;
    const QDomNodeList items = windowRoot.elementsByTagName(QStringLiteral("item"));
    for (int i = 0; i < items.size(); ++i) {
        const QDomElement item = items.at(i).toElement();
        if (item.hasAttribute(QStringLiteral("object")))
            windowItems << item.attribute(QStringLiteral("object")) + QLatin1Char('|')
                               + item.attribute(QStringLiteral("text"));
    }
    EXPECT_TRUE(windowItems.contains(QStringLiteral("current.window.n1|Activate \"Monitor 1\"")));
    EXPECT_TRUE(windowItems.contains(QStringLiteral("window.n1|Show \"Monitor 1\"")));
    EXPECT_EQ(windowItems.filter(QStringLiteral("window.n2")).size(), 0);

    const QStringList presets = listed([actions](QDomNode node) {
        actions->appendItems(node, QStringLiteral("PtzPresets"), 0);
    });
    EXPECT_EQ(presets, (QStringList{"PtzPreset.recall.0", "PtzPreset.recall.1", "PtzPreset.recall.2",
                                    "PtzPreset.save.0", "PtzPreset.save.1", "PtzPreset.save.2"}));
    const QStringList contexts = listed([actions](QDomNode node) {
        actions->appendItems(node, QStringLiteral("Input"), 0);
    });
    EXPECT_EQ(contexts, (QStringList{"InputDeviceContextChangeAction.ptz",
                                     "InputDeviceContextChangeAction.view",
                                     "InputDeviceContextChangeAction.zoom"}));
    // The joystick actions are not offered for keyboard shortcuts.
    const QStringList keyboard = listed([actions](QDomNode node) {
        actions->appendItems(node, QStringLiteral("Ptz"), 0x01);
    });
    EXPECT_TRUE(keyboard.contains(QStringLiteral("PtzSpeed.fast")));
    EXPECT_FALSE(keyboard.contains(QStringLiteral("JoyPtzMove")));
    EXPECT_FALSE(keyboard.contains(QStringLiteral("JoyPtzIris")));

    // Main menu: the actions in order, each separator an object of its own.
    const QList<QAction *> menu = kiv->menu()->actions();
    QStringList shape;
    for (QAction *action : menu)
        shape << (action->isSeparator() ? QStringLiteral("-")
                                        : QString::fromLatin1(action->metaObject()->className()));
    EXPECT_EQ(shape, (QStringList{"QAspectRatioAction", "QAutoShowPanelsAction",
                                  "QShowFullScreenAction", "-", "QPtzControlViewAction",
                                  "QArchiveRunPlayerAction", "-", "QLogViewAction",
                                  "QToolboxViewAction"}));
    ASSERT_EQ(menu.size(), 9);
    EXPECT_NE(menu.at(3), menu.at(6));
    EXPECT_EQ(menu.at(0)->parent(), kiv);

    auto *quickAccess = qobject_cast<QQuickAccessManager *>(
        kiv->plugins()->object(QStringLiteral("QuickAccessManager")));
    ASSERT_NE(quickAccess, nullptr);
    EXPECT_NE(quickAccess->dialog(), nullptr);
    EXPECT_TRUE(quickAccess->itemIds().contains(QStringLiteral("quickrecallpreset")));
    auto *shortcuts = qobject_cast<QActionShortcutManager *>(
        kiv->plugins()->object(QStringLiteral("ShortcutsKeyboard")));
    ASSERT_NE(shortcuts, nullptr);
    EXPECT_NE(shortcuts->shortcuts(InputContext::Text), nullptr);
}

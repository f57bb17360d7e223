/*
 * Drives a window manager through registration, current-window and view changes, disconnects and
 * startup-window storage, then through the two actions that work on a registered window. The
 * fixture wires settings, connection and manager into one fake client, and the actions are given
 * just that client, so what they do to a window shows that they reached the manager through it.
 * Results are read back through getters, recorded signals, XML or the ini file in a temporary
 * directory. A second manager built on the same client plays the part of a restart, since it
 * starts with no startup windows until told to load them.
 */
#include "client/app/qiconmanager.h"
#include "client/app/qsettingsmanager.h"
#include "client/app/qwindowcurraction.h"
#include "client/app/qwindowmanager.h"
#include "client/app/qwindowshowaction.h"
#include "client/base/connectionmanagerinterface.h"

#include "tests/client/app/fakeconnectionmanager.h"
#include "tests/client/app/fakekiv.h"
#include "tests/support/kivtest.h"

#include <QtCore/QDir>
#include <QtCore/QSettings>
#include <QtWidgets/QWidget>
#include <QtXml/QDomDocument>

#include <memory>

using FakeConnection = connfake::ConnectionManager;

namespace {

// Members are destroyed in reverse order of declaration, so the manager goes first, while the
// client, connection and settings it was built on still exist. Keep it declared last.
class WindowManagerTest : public kivtest::TempDir
{
protected:
    void SetUp() override
    {
        // The settings live in this test's own directory, which is why tests can open path() +
        // "/kiv.ini" and see what the manager stored.
        settings.setSettingsPath(path());
        kiv.setSettings(&settings);
        kiv.setConnection(&connection);
        // The client gets its settings and connection before the manager is built from it, and
        // gets the manager itself afterwards, so that actions can find it.
        manager = std::make_unique<QWindowManager>(&kiv);
        kiv.setWindows(manager.get());
    }

    QSettingsManager settings;
    FakeConnection connection;
    FakeKiv kiv;
    std::unique_ptr<QWindowManager> manager;
};

TEST_F(WindowManagerTest, TitleAndIconComeFromTextPropertiesOnly)
{
    // An unknown name is no error: the title falls back to the name itself, the icon to "windows"
    // and the object to null.
    EXPECT_EQ(manager->windowTitle("window.n9"), "window.n9");
    EXPECT_EQ(manager->windowIcon("window.n9"), "windows");
    EXPECT_EQ(manager->toObject("window.n9"), nullptr);

    QObject window;
    window.setProperty("title", "Left monitor");
    // A QVariant holding 5 would convert to the text "5", so the fallback expected below shows
    // that the manager looks at the stored type and does not just convert.
    window.setProperty("icon", 5);
    ASSERT_TRUE(manager->registerWindow("window.n1", {}, &window));
    EXPECT_EQ(manager->windowTitle("window.n1"), "Left monitor");
    EXPECT_EQ(manager->windowIcon("window.n1"), "windows");
    window.setProperty("icon", "monitor");
    EXPECT_EQ(manager->windowIcon("window.n1"), "monitor");

    // Registered without an object: the fallbacks again.
    ASSERT_TRUE(manager->registerWindow("window.n2", {}, nullptr));
    EXPECT_EQ(manager->windowTitle("window.n2"), "window.n2");
    EXPECT_EQ(manager->toObject("window.n2"), nullptr);
}

TEST_F(WindowManagerTest, ListsOnlyWindowNamesAndXmlOnlyThoseWithObjects)
{
    // Declared in the test body, the windows are destroyed before the fixture's manager.
    QObject w0, w1, main;
    w1.setProperty("title", "Second");
    int listChanged = 0;
    QObject::connect(manager.get(), &QWindowManager::windowListChanged, [&] { ++listChanged; });
    ASSERT_TRUE(manager->registerWindow("window.n1", {}, &w1));
    // Registered after window.n1 on purpose: the list expected below is in name order, not in
    // order of registration.
    ASSERT_TRUE(manager->registerWindow("window.n0", {}, &w0));
    ASSERT_TRUE(manager->registerWindow("mainWindow", {}, &main));
    ASSERT_TRUE(manager->registerWindow("window.n2", {}, nullptr));
    // Each successful registration signals once, including mainWindow, which windows() leaves out,
    // and window.n2, which has no object.
    EXPECT_EQ(listChanged, 4);
    EXPECT_TRUE(manager->hasWindow("mainWindow"));

    EXPECT_EQ(manager->windows(), (QStringList{"window.n0", "window.n1", "window.n2"}));
    QStringList viaMetaObject;
    // Calling by name works only while windows() is known to the meta-object, so this fails if its
    // slot or invokable marking is lost, which a direct call would not notice.
    ASSERT_TRUE(QMetaObject::invokeMethod(manager.get(), "windows", Q_RETURN_ARG(QStringList, viaMetaObject)));
    EXPECT_EQ(viaMetaObject, manager->windows());

    QDomDocument doc;
    QDomElement root = doc.createElement("root");
    doc.appendChild(root);
    manager->windowListXml(root);
    QStringList listed;
    for (QDomElement e = root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        listed << e.attribute("object") + "|" + e.attribute("icon") + "|" + e.attribute("text");
    // Each entry reads object|icon|text. window.n2 is absent because it has no object, and w0,
    // which has no title, is listed under its name.
    EXPECT_EQ(listed, (QStringList{"window.n0|windows|window.n0", "window.n1|windows|Second"}));
}

TEST_F(WindowManagerTest, RegistrationKeepsTheFirstObjectAndStatesOutliveIt)
{
    QObject first, second;
    const QContextData context{{"window", "window.n0"}, {"winnum", 0}};
    ASSERT_TRUE(manager->registerWindow("window.n0", context, &first));
    // A taken name is refused, and the refused call changes nothing: the first object and its
    // context are both still there.
    EXPECT_FALSE(manager->registerWindow("window.n0", {}, &second));
    EXPECT_EQ(manager->toObject("window.n0"), &first);
    EXPECT_EQ(manager->windowState("window.n0")->contextData(), context);

    // The pointer is held across the unregistration to prove that the same state object comes back
    // afterwards, not a new one with equal contents.
    QWindowState *state = manager->windowState("window.n0");
    state->setView("LiveView");
    EXPECT_TRUE(manager->unregisterWindow("window.n0"));
    EXPECT_FALSE(manager->unregisterWindow("window.n0"));
    EXPECT_FALSE(manager->hasWindow("window.n0"));
    EXPECT_EQ(manager->windowState("window.n0"), state);
    EXPECT_EQ(manager->windowState("window.n0")->view(), "LiveView");

    // A state exists for any name asked for, registered or not.
    WindowStateInterface *other = static_cast<WindowManagerInterface *>(manager.get())->windowState("nowhere");
    ASSERT_NE(other, nullptr);
    EXPECT_TRUE(other->view().isEmpty());
    QWindowState *viaMetaObject = nullptr;
    // The return type has to match the declared one by name, so this call asks for QWindowState *
    // where the C++ call above used the interface.
    ASSERT_TRUE(QMetaObject::invokeMethod(manager.get(), "windowState", Q_RETURN_ARG(QWindowState *, viaMetaObject),
                                          Q_ARG(QString, "nowhere")));
    // Asking twice for an unregistered name gives one and the same state: the first request
    // creates it and later ones find it.
    EXPECT_EQ(viaMetaObject, other);
}

TEST_F(WindowManagerTest, CurrentWindowAndViewChangesAreSignalledOnlyOnChange)
{
    QStringList windows;
    QStringList views;
    QObject::connect(manager.get(), &QWindowManager::currentWindowChanged, [&](const QString &w) { windows << w; });
    QObject::connect(manager.get(), &QWindowManager::currentViewChanged,
                     [&](const QString &w, const QString &v) { views << w + "=" + v; });

    manager->setCurrent("window.n1");
    manager->setCurrent("window.n1");
    // Writing the Qt property must end in the same setter. Three writes with one repeat give two
    // signals, window.n1 and window.n2.
    EXPECT_TRUE(manager->setProperty("current", "window.n2"));
    EXPECT_EQ(manager->property("current").toString(), "window.n2");
    EXPECT_EQ(windows, (QStringList{"window.n1", "window.n2"}));

    // window.n1 is neither registered nor current by now, yet the manager still passes on its view
    // changes, tagged with its name.
    QWindowState *state = manager->windowState("window.n1");
    int stateSignals = 0;
    QObject::connect(state, &QWindowState::currentViewChanged, [&] { ++stateSignals; });
    state->setView("LiveView");
    state->setView("LiveView");
    state->setView("ArchView");
    // Three calls make two changes, as the repeated LiveView is dropped. The manager's signal and
    // the state's own signal agree on that.
    EXPECT_EQ(views, (QStringList{"window.n1=LiveView", "window.n1=ArchView"}));
    EXPECT_EQ(stateSignals, 2);
    EXPECT_EQ(state->property("view").toString(), "ArchView");
}

TEST_F(WindowManagerTest, OnlyADisconnectForgetsTheViews)
{
    manager->windowState("window.n0")->setView("LiveView");
    manager->windowState("window.n1")->setView("ArchView");
    int viewSignals = 0;
    // Connected after both views are set, so the counter sees just what the connection changes
    // cause.
    QObject::connect(manager.get(), &QWindowManager::currentViewChanged, [&] { ++viewSignals; });

    connection.setState(ConnectionState::Connecting);
    connection.setState(ConnectionState::Connected);
    connection.setState(ConnectionState::Disconnecting);
    // Connecting, connected and disconnecting have all gone by, and the view is still remembered.
    EXPECT_EQ(manager->windowState("window.n0")->view(), "LiveView");

    connection.setState(ConnectionState::Disconnected);
    EXPECT_TRUE(manager->windowState("window.n0")->view().isEmpty());
    EXPECT_TRUE(manager->windowState("window.n1")->view().isEmpty());
    // The views are cleared without a signal, so a listener can't rely on currentViewChanged to
    // learn of a disconnect.
    EXPECT_EQ(viewSignals, 0);
}

TEST_F(WindowManagerTest, StartupWindowsAreStoredAndReadBack)
{
    QWindowSettingsList list;
    for (int i = 0; i < 3; ++i) {
        QWindowSettings w;
        // Set in each entry to show that it is not stored: after loading it is false again.
        w.flag = true;
        // Entries 0 and 2 are enabled and entry 1 is not, hence the count of 2. The lock is set
        // the other way round, so mixing up the two fields would show.
        w.enabled = i != 1;
        w.locked = i == 1;
        w.monitor = i + 1;
        // A non-ASCII letter checks that titles survive the ini file's encoding. The % sign also
        // ends the hex escape, which would go on through any hex digit placed there.
        w.title = QString::fromUtf8("Ekran \xc5\x82%1").arg(i);
        list.append(w);
    }
    EXPECT_TRUE(manager->setStartupWindows(list));
    EXPECT_EQ(manager->enabledStartupWindowCount(), 2);

    {
        // Entries are numbered from zero, each in a group of its own: the third has i = 2, so its
        // monitor 3 is found under window2.
        QSettings file(path() + "/kiv.ini", QSettings::IniFormat);
        EXPECT_EQ(file.value("startupWindows/count").toInt(), 3);
        EXPECT_EQ(file.value("startupWindows.window2/monitor").toInt(), 3);
    }

    QWindowManager restarted(&kiv);
    EXPECT_TRUE(restarted.startupWindows().isEmpty());
    EXPECT_TRUE(restarted.loadStartupWindows());
    const QWindowSettingsList loaded = restarted.startupWindows();
    ASSERT_EQ(loaded.size(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(loaded[i].flag);
        EXPECT_EQ(loaded[i].enabled, list[i].enabled);
        EXPECT_EQ(loaded[i].locked, list[i].locked);
        EXPECT_EQ(loaded[i].monitor, list[i].monitor);
        EXPECT_EQ(loaded[i].title, list[i].title);
    }
    EXPECT_EQ(restarted.enabledStartupWindowCount(), 2);
}

TEST_F(WindowManagerTest, DamagedStartupCountsGiveDefaultsOrNothing)
{
    {
        // The inner scope matters: the QSettings destructor writes the changes out before the
        // manager reads them.
        QSettings file(path() + "/kiv.ini", QSettings::IniFormat);
        file.setValue("startupWindows/count", 2);
        file.setValue("startupWindows.window1/title", "Only title");
    }
    manager->loadStartupWindows();
    ASSERT_EQ(manager->startupWindows().size(), 2);
    // The count says 2 but there is nothing for window0, so that entry is made from defaults and
    // the title of window1 still lands at index 1.
    EXPECT_FALSE(manager->startupWindows()[0].enabled);
    EXPECT_EQ(manager->startupWindows()[0].monitor, 0);
    EXPECT_EQ(manager->startupWindows()[1].title, "Only title");

    {
        QSettings file(path() + "/kiv.ini", QSettings::IniFormat);
        // A negative count must give an empty list. A fresh manager reads it, so the two entries
        // loaded above can't be mistaken for the result.
        file.setValue("startupWindows/count", -4);
    }
    QWindowManager restarted(&kiv);
    restarted.loadStartupWindows();
    EXPECT_TRUE(restarted.startupWindows().isEmpty());
    EXPECT_EQ(restarted.enabledStartupWindowCount(), 0);
}

class WindowActionTest : public WindowManagerTest
{
protected:
    void SetUp() override
    {
        WindowManagerTest::SetUp();
        // The search path belongs to the whole process. It makes "icons:" names resolve to the
        // built-in resources, and TearDown removes it again so that later tests don't inherit it.
        QDir::setSearchPaths("icons", {":/icons"});
        icons = std::make_unique<QIconManager>(nullptr, path());
        kiv.setIcons(icons.get());
    }
    void TearDown() override { QDir::setSearchPaths("icons", {}); }

    std::unique_ptr<QIconManager> icons;
};

TEST_F(WindowActionTest, CurrActionMakesItsWindowCurrent)
{
    QObject window;
    window.setProperty("title", "Right");
    ASSERT_TRUE(manager->registerWindow("window.n1", {}, &window));

    // The window name is what follows the first dot. Cutting at the last dot would leave "n1",
    // which is not registered.
    QWindowCurrAction action(&kiv, "WindowCurr.window.n1", {}, nullptr);
    EXPECT_EQ(action.windowName(), "window.n1");
    EXPECT_EQ(action.text(), "Right");
    EXPECT_FALSE(action.icon().isNull());
    EXPECT_TRUE(action.isEnabled());
    action.trigger();
    EXPECT_EQ(manager->current(), "window.n1");

    QWindowCurrAction unknown(&kiv, "WindowCurr.window.n7", {}, nullptr);
    EXPECT_FALSE(unknown.isEnabled());
    EXPECT_EQ(unknown.text(), "window.n7");
    // Without a dot there is no window name to look up, so the action is made but stays disabled.
    QWindowCurrAction noDot(&kiv, "WindowCurr", {}, nullptr);
    EXPECT_FALSE(noDot.isEnabled());
}

TEST_F(WindowActionTest, ShowActionMinimisesThenRestoresItsWindow)
{
    QWindowShowAction unknown(&kiv, "window.n3", {}, nullptr);
    EXPECT_FALSE(unknown.isEnabled());

    // Showing a window makes the toolkit reach for a session bus; under a bare
    // X server libdbus then autolaunches one and leaks its read buffer.
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    QWidget window;
    window.resize(200, 100);
    window.show();
    ASSERT_TRUE(manager->registerWindow("window.n0", {}, &window));
    // This action takes the bare window name, without a prefix. The widget has no "title"
    // property, so the text falls back to that name.
    QWindowShowAction action(&kiv, "window.n0", {}, nullptr);
    EXPECT_TRUE(action.isEnabled());
    EXPECT_EQ(action.text(), "window.n0");

    // One action does both, choosing by the window's present state: the first trigger minimises
    // the visible window, the second brings it back.
    action.trigger();
    EXPECT_TRUE(window.isMinimized());
    action.trigger();
    EXPECT_FALSE(window.isMinimized());
    EXPECT_TRUE(window.isVisible());
}

} // namespace


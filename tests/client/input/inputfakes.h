#pragma once

// Fakes and a wired application for the operator-input tests: real settings
// (in a temporary folder), action registry, plug-in registry, input context,
// current item and window manager; the core's object registry and device
// manager with a fake device "tarn.001" (kivtest::FakeCore); fakes for the
// connection, icons, message centre and PTZ manager.

#include "client/app/qactionmanager.h"
#include "client/app/qcurrentitem.h"
#include "client/app/qinputdevicecontext.h"
#include "client/app/qpluginmanager.h"
#include "client/app/qsettingsmanager.h"
#include "client/app/qwindowmanager.h"
#include "client/base/actionmanagerinterface.h"
#include "client/base/iconmanagerinterface.h"
#include "client/base/joystickinterface.h"
#include "client/base/messagecenterinterface.h"
#include "client/base/ptzmanagerinterface.h"
#include "client/base/quickaccessmanagerinterface.h"
#include "client/base/videodisplayfactoryinterface.h"
#include "core/app/qcoretaskscheduler2.h"
#include "tests/client/app/clientcorehelpers.h"
#include "tests/client/app/fakeconnectionmanager.h"
#include "tests/client/app/fakekiv.h"
#include "tests/support/fakecore.h"

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QSettings>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>
#include <QtGui/QAction>
#include <QtGui/QIcon>
#include <QtGui/QKeyEvent>
#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>
#include <QtXml/QDomDocument>

#include <functional>

namespace inputtest {

using Connection = connfake::ConnectionManager;

// Every icon is a 4x4 picture whose colour tells its state: plain white, on
// green, off red, third blue; a name listed in `missing` gives a null icon.
class Icons : public QObject, public IconManagerInterface
{
    Q_OBJECT
    Q_INTERFACES(IconManagerInterface)

public:
    QStringList requests; // "name/state"
    QStringList missing;

    static QColor colour(int state)
    {
        switch (state) {
        case 1:
            return Qt::green;
        case 2:
            return Qt::red;
        case 3:
            return Qt::blue;
        default:
            return Qt::white;
        }
    }
    // The state an icon was made for; -1 for a null or foreign icon.
    static int stateOf(const QIcon &icon)
    {
        if (icon.isNull())
            return -1;
        const QColor c = icon.pixmap(4, 4).toImage().pixelColor(0, 0);
        for (int s = 0; s < 4; ++s)
            if (c == colour(s))
                return s;
        return -1;
    }

    QStringList iconNames() override { return {}; }
    void addIcon(const QString &, const QImage &) override {}
    void setObjectIcon(const QString &object, const QString &) override { emit iconChanged(object); }
    void resetObjectIcon(const QString &object) override { emit iconChanged(object); }
    QIcon icon(const QString &name, int state) override
    {
        requests.append(QStringLiteral("%1/%2").arg(name).arg(state));
        if (missing.contains(name))
            return {};
        QPixmap pixmap(4, 4);
        pixmap.fill(colour(state));
        return QIcon(pixmap);
    }

signals:
    void iconChanged(const QString &object);
};

class Messages : public MessageCenterInterface
{
public:
    QStringList shown;

    void show(const QString &message) override { shown.append(message); }
    void show(const QString &message, const QString &, bool) override { shown.append(message); }
    void show(const QString &message, QAction *action, bool) override
    {
        shown.append(message);
        delete action;
    }
    int messageCount() override { return int(shown.size()); }
};

// Keeps every PTZ call as text ("movePan -400", "move 282 282", ...).
class Ptz : public QObject, public PTZManagerInterface
{
    Q_OBJECT
    Q_INTERFACES(PTZManagerInterface)

public:
    QStringList calls;
    int currentSpeed = 400;

    bool isPTZ() override { return true; }
    void setSpeed(int speed) override
    {
        if (speed == currentSpeed)
            return;
        currentSpeed = speed;
        emit speedChanged(speed);
    }
    int speed() override { return currentSpeed; }
    void moveTilt(int s) override { calls.append(QStringLiteral("moveTilt %1").arg(s)); }
    void movePan(int s) override { calls.append(QStringLiteral("movePan %1").arg(s)); }
    void move(int p, int t) override { calls.append(QStringLiteral("move %1 %2").arg(p).arg(t)); }
    void setDomePos(int, int) override {}
    void setViewPos(int, int) override {}
    void setDomeZoom(int) override {}
    void moveIris(int s) override { calls.append(QStringLiteral("moveIris %1").arg(s)); }
    void changeFocus(int s) override { calls.append(QStringLiteral("changeFocus %1").arg(s)); }
    void zoom(int s) override { calls.append(QStringLiteral("zoom %1").arg(s)); }
    void recallPreset(int p) override { calls.append(QStringLiteral("recallPreset %1").arg(p)); }
    void savePreset(int p) override { calls.append(QStringLiteral("savePreset %1").arg(p)); }
    void gotoHomePos() override {}
    void startPresetTour(int) override {}
    void stopPresetTour(int, bool) override {}

signals:
    void speedChanged(int speed);
};

// An action factory made of a function; the function gets the full name.
class FunctionFactory : public ActionFactoryInterface
{
public:
    using Make = std::function<QAction *(QObject *parent, const QString &name)>;

    explicit FunctionFactory(Make make, uint flags = 0x03) : m_make(std::move(make)), m_flags(flags) {}

    bool hasFlags(uint flags) const override { return (m_flags & flags) == flags; }
    QAction *createAction(QObject *parent, const QString &name, const QContextData &) override
    {
        return m_make(parent, name);
    }
    bool isGroup() const override { return false; }
    void appendItems(QDomNode) override {}

private:
    Make m_make;
    uint m_flags;
};

// A press-and-hold action as the PTZ actions declare it.
class HoldAction : public QAction
{
    Q_OBJECT
    Q_PROPERTY(bool uncheckAfterRelease READ uncheckAfterRelease)

public:
    explicit HoldAction(const QString &text, QObject *parent) : QAction(text, parent)
    {
        setCheckable(true);
    }
    bool uncheckAfterRelease() const { return true; }
};

// Joystick-driven actions that keep what they are given.
class XyAction : public QAction, public JoystickXyActionInterface
{
    Q_OBJECT
    Q_INTERFACES(JoystickXyActionInterface)

public:
    using QAction::QAction;
    QList<QPoint> positions;
    void setXyPosition(int x, int y) override { positions.append(QPoint(x, y)); }
};

class AxisAction : public QAction, public JoystickActionInterface
{
    Q_OBJECT
    Q_INTERFACES(JoystickActionInterface)

public:
    using QAction::QAction;
    QList<int> positions;
    void setAxisPosition(int position) override { positions.append(position); }
};

// A joystick as a GUI plug-in would make it; `log` outlives it and records
// start, stop and destruction.
class Joystick : public QObject, public JoystickInterface
{
    Q_OBJECT
    Q_INTERFACES(JoystickInterface)

public:
    Joystick(const QString &id, QStringList *log) : m_id(id), m_log(log) {}
    ~Joystick() override { m_log->append(m_id + " deleted"); }

    QString defaultXy;
    QHash<int, QString> defaultAxes;
    QHash<int, QString> defaultButtons;

    void start() override { m_log->append(m_id + " start"); }
    void stop() override { m_log->append(m_id + " stop"); }
    QString id() override { return m_id; }
    QString name() override { return QStringLiteral("Stick ") + m_id; }
    QString defaultXyAction() override { return defaultXy; }
    QString defaultAxisAction(int axis) override { return defaultAxes.value(axis); }
    QString defaultButtonAction(int button) override { return defaultButtons.value(button); }

    void moveXy(int x, int y) { emit xyPositionChanged(m_id, x, y); }
    void moveAxis(int axis, int position) { emit axisPositionChanged(m_id, axis, position); }
    void press(int button, bool pressed) { emit buttonStateChanged(m_id, button, pressed); }

signals:
    void xyPositionChanged(const QString &id, int x, int y);
    void axisPositionChanged(const QString &id, int axis, int position);
    void buttonStateChanged(const QString &id, int button, bool pressed);

private:
    QString m_id;
    QStringList *m_log;
};

// A quick access item with fixed entries that keeps the entries performed.
class ListItem : public QuickAccessItemInterface
{
public:
    ListItem(const QString &title, QStringList entries, QList<int> *performed)
        : m_title(title), m_entries(std::move(entries)), m_performed(performed)
    {
    }

    QString title() override { return m_title; }
    QString iconName() override { return QStringLiteral("icon.") + m_title; }
    void fillItems(QDomNode node) override
    {
        for (const QString &entry : m_entries) {
            QDomElement e = node.ownerDocument().createElement(QStringLiteral("item"));
            e.setAttribute(QStringLiteral("text"), entry);
            e.setAttribute(QStringLiteral("object"), entry);
            e.setAttribute(QStringLiteral("icon"), entry);
            node.appendChild(e);
        }
    }
    bool invoke(int n) override
    {
        m_performed->append(n);
        return n >= 0 && n < m_entries.size();
    }

private:
    QString m_title;
    QStringList m_entries;
    QList<int> *m_performed;
};

// A window object that keeps the keys it receives.
class KeyWindow : public QObject
{
public:
    QList<int> keys;

protected:
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress)
            keys.append(static_cast<QKeyEvent *>(event)->key());
        return QObject::event(event);
    }
};

// The face of a main application window as the actions reach it: by its
// interface id and its invokable methods.
class MainWindowFace
{
public:
    virtual ~MainWindowFace() = default;
};

} // namespace inputtest

Q_DECLARE_INTERFACE(inputtest::MainWindowFace, "com.tesmo.Kiv.MainApplicationWindowInterface/1.0")

namespace inputtest {

class MainWindow : public QWidget, public MainWindowFace
{
    Q_OBJECT
    Q_INTERFACES(inputtest::MainWindowFace)

public:
    QStringList tabs;
    int current = -1;
    QList<bool> autoShow;

    Q_INVOKABLE QStringList tabList() { return tabs; }
    Q_INVOKABLE void setCurrTab(int tab) { current = tab; }
    Q_INVOKABLE int currTab() { return current; }
    Q_INVOKABLE void setAutoShowPanels(bool enable) { autoShow.append(enable); }
};

// The video display factory's aspect-ratio switch.
class Video : public QObject, public VideoDisplayFactoryInterface
{
    Q_OBJECT
    Q_INTERFACES(VideoDisplayFactoryInterface)

public:
    bool keep = true;

    void setKeepAspectRatio(bool value) override
    {
        if (value == keep)
            return;
        keep = value;
        emit aspectRatioChanged(value);
    }
    bool keepAspectRatio() override { return keep; }
    void registerRendererFactory(VideoRendererFactoryInterface *) override {}
    void registerLayerFactory(int, VideoLayerFactoryInterface *) override {}
    VideoDisplayInterfaceEx *createDisplay(KivInterface *, GridLayoutSettingsInterface *, QWidget *,
                                           const QContextData &) override
    {
        return nullptr;
    }

signals:
    void aspectRatioChanged(bool keepAspectRatio);
};

// Everything the operator-input classes use, wired into a FakeKiv.
class Environment
{
public:
    static constexpr int SaveDelayMs = 30;

    explicit Environment(QHash<QString, QVariant> options = {})
        : options(std::move(options)), windows(&kiv), current(&kiv, &connection)
    {
        settings.setSettingsPath(dir.path());
        settings.setSaveDelay(SaveDelayMs);
        actions.init();
        kiv.setCore(&core.app);
        kiv.setGuiThread(&gui);
        kiv.setCmdLine(&this->options);
        kiv.setSettings(&settings);
        kiv.setActions(&actions);
        kiv.setPlugins(&plugins);
        kiv.setInput(&input);
        kiv.setConnection(&connection);
        kiv.setIcons(&icons);
        kiv.setMessage(&messages);
        kiv.setPtz(&ptz);
        kiv.setWindows(&windows);
        kiv.setCurrent(&current);
    }

    // Registers a single-action factory under `id` in the category "Test".
    void addFactory(const QString &id, FunctionFactory::Make make, uint flags = 0x03)
    {
        actions.addCategory(QStringLiteral("Test"), QStringLiteral("Test"), QString());
        actions.registerFactory(id, QStringLiteral("Test"), id, QString(),
                                new FunctionFactory(std::move(make), flags));
    }

    // Plain, toggling and press-and-hold actions whose texts are their names.
    void addPlainFactory(const QString &id)
    {
        addFactory(id, [](QObject *parent, const QString &name) { return new QAction(name, parent); });
    }
    void addToggleFactory(const QString &id)
    {
        addFactory(id, [](QObject *parent, const QString &name) {
            auto *action = new QAction(name, parent);
            action->setCheckable(true);
            return action;
        });
    }
    void addHoldFactory(const QString &id)
    {
        addFactory(id, [](QObject *parent, const QString &name) { return new HoldAction(name, parent); });
    }

    void connectProfile(const QString &profile = QStringLiteral("p1"))
    {
        settings.connected(profile);
        connection.setConnected(true);
    }

    void disconnectProfile()
    {
        connection.setConnected(false);
        settings.disconnected();
    }

    // A value of a profile group as stored in its file.
    QVariant stored(const QString &group, const QString &key, const QString &profile = "p1") const
    {
        QSettings ini(dir.path() + QLatin1Char('/') + profile + QLatin1Char('/')
                          + group.section(QLatin1Char('.'), 0, 0) + QStringLiteral(".ini"),
                      QSettings::IniFormat);
        return ini.value(group + QLatin1Char('/') + key);
    }

    // A value of the local settings file.
    QVariant local(const QString &group, const QString &key) const
    {
        QSettings ini(settings.localFileName(), QSettings::IniFormat);
        return ini.value(group + QLatin1Char('/') + key);
    }

    QTemporaryDir dir;
    QCoreTaskScheduler2 gui;
    QSettingsManager settings;
    clientcore::FixedOptions options;
    QActionManager actions;
    QPluginManager plugins;
    QInputDeviceContext input;
    Connection connection;
    Icons icons;
    Messages messages;
    Ptz ptz;
    // The device that the inputs, outputs and cameras of a test belong to;
    // device notifications come 10 ms after a change.
    kivtest::FakeCore core {QStringLiteral("tarn.001"), 10};
    FakeKiv kiv;
    QWindowManager windows;
    QCurrentItem current;
};

} // namespace inputtest

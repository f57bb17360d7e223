#pragma once

#include "client/app/qactionmanager.h"
#include "client/app/qadminmanager.h"
#include "client/app/qapplog.h"
#include "client/app/qaudioplayer.h"
#include "client/app/qcmdline.h"
#include "client/app/qconnectionmanager.h"
#include "client/app/qcurrentitem.h"
#include "client/app/qdealerdata.h"
#include "client/app/qiconmanager.h"
#include "client/app/qinputdevicecontext.h"
#include "client/app/qlanguagemanager.h"
#include "client/app/qmainmenu.h"
#include "client/app/qmessagecenter.h"
#include "client/app/qpluginmanager.h"
#include "client/app/qptzmanager.h"
#include "client/app/qsettingsmanager.h"
#include "client/app/qstylesheetmanager.h"
#include "client/app/qviewmanager.h"
#include "client/app/qwindowmanager.h"
#include "client/archive/qkivarchive.h"
#include "client/base/kivinterface.h"
#include "client/base/kivshellinterface.h"
#include "client/input/joystick/qjoystickmanager.h"
#include "client/layouts/qdvrgridlayoutmanager.h"
#include "client/video/qvideodisplayfactory.h"
#include "client/views/qemapmanager.h"
#include "core/app/ifapp.h"
#include "core/app/qcoretaskscheduler2.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QStringList>
#include <QtCore/QTimer>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QWidget>

#include <chrono>
#include <functional>

class QCoreApplication;
class QDragMoveEvent;
class QLogView;
class QToolboxView;

// The client application object: one per control instance. It owns every
// client manager (the members below, built in this order and destroyed in
// the reverse order, plus a few heap objects made at the end of start-up),
// reads the client options and the settings directory, fills the registries
// of views, actions, renderers and overlay layers, and watches every
// keyboard and mouse event of the application.
//
// Views, actions, dialogs and GUI plug-ins reach the managers through its
// KivInterface face; code that needs the concrete classes calls the
// accessors of the same names here. The members' accessors never return
// null; ptz(), audio(), archive() and emaps() are null while the object
// behind them is absent. The log window, the toolbox and the PTZ control
// panel are also published as the QObject* properties "logView",
// "toolboxView" and "ptzControlView" (null while absent) for the actions that
// show them.
//
// Threading: GUI thread only (construction, destruction, slots, filter,
// accessors). Other threads hand work over through guiThread().
class QKiv : public QObject, public KivInterface, public KivShellInterface
{
    Q_OBJECT
    Q_INTERFACES(KivInterface)
    Q_PROPERTY(QObject *log READ log)
    Q_PROPERTY(QObject *message READ message)
    Q_PROPERTY(QObject *windows READ windows)
    Q_PROPERTY(QObject *plugins READ plugins)
    Q_PROPERTY(QObject *admin READ admin)
    Q_PROPERTY(QObject *layouts READ layouts)
    Q_PROPERTY(QObject *menu READ menu)
    Q_PROPERTY(QObject *input READ input)
    Q_PROPERTY(QObject *dealers READ dealers)
    Q_PROPERTY(QObject *actions READ actions)
    Q_PROPERTY(QObject *connection READ connection)
    Q_PROPERTY(QObject *current READ current)
    Q_PROPERTY(QObject *ptz READ ptz)
    Q_PROPERTY(QObject *archive READ archive)
    Q_CLASSINFO("ClassID", "{88C7786D-D2D9-4a99-9801-AD6CA7F6927F}")
    Q_CLASSINFO("InterfaceID", "{DE72C2F5-B670-484c-8128-90F5D95558F9}")
    Q_CLASSINFO("EventsID", "{CA690E7B-49EB-4e83-AA54-F33DF5F677E9}")
    Q_CLASSINFO("ToSuperClass", "QKiv")

public:
    // Where the object finds its files and options, and a way to watch its
    // members come and go (tests, diagnostics).
    struct Setup
    {
        // The application directory ("kiv.ini", "lang", "styles", "icons",
        // "layouts.xml", the branding pack); empty means the toolkit's.
        QString directory;
        // Process arguments with the program first; empty means the
        // application's own.
        QStringList arguments;
        // Called with "+" and a member's class name just before the member
        // is built and with "-" and the name just after it is destroyed.
        std::function<void(const QString &event)> memberTrace;
    };

    // Called once on the GUI thread after the core application's init.
    QKiv(QCoreApplication *application, IfApp *core);
    QKiv(QCoreApplication *application, IfApp *core, const Setup &setup);
    ~QKiv() override;

    QKiv(const QKiv &) = delete;
    QKiv &operator=(const QKiv &) = delete;

    // KivShellInterface
    void exitApplication() override;
    bool isExiting() const override { return m_exiting; }

    // The settings directory in use.
    QString settingsDirectory() const { return m_settingsPath; }

    // The windows shown by the log, toolbox and PTZ control actions; null
    // while absent (the last two exist only while connected).
    QLogView *logView() const { return m_logView; }
    QToolboxView *toolboxView() const;
    QWidget *ptzControlView() const;

    QStyleSheetManager *styleSheets() override { return &m_styleSheets.object; }
    QLanguageManager *languages() override { return &m_languages.object; }

    // Announces mouse events and hands key events to the keyboard shortcuts,
    // except keys typed into text fields and keys the focused widget steers
    // with (arrows in item views, sliders, combo boxes, tab bars, menus; +
    // and - in trees). A key a shortcut took is released there at its
    // release, whatever the modifiers then, or when the focus leaves or the
    // window is deactivated first: a held PTZ move always stops. A release
    // followed at once by a press of the same key is the display's
    // auto-repeat, marked as such or not: the key stays held and its move
    // goes on, as it does while modifiers are pressed and let go.
    bool eventFilter(QObject *watched, QEvent *event) override;

    // How long a held key's release waits for a press of the same key before
    // it counts. Under load the display's auto-repeat delivers its release
    // and press as separate events, unmarked, a little apart.
    static constexpr std::chrono::milliseconds HeldKeyReleaseGrace{100};
    // Test seams: the grace, and its end now for every release waiting.
    void setHeldKeyReleaseGrace(std::chrono::milliseconds grace) { m_releaseGrace = grace; }
    void endHeldKeyReleaseGrace();

public slots:
    // KivInterface, answered with the concrete classes.
    IfApp *core() override { return m_core; }
    QCoreTaskScheduler2 *guiThread() override { return &m_guiThread.object; }
    QCmdLine *cmdLine() override { return &m_cmdLine.object; }
    QSettingsManager *settings() override { return &m_settings.object; }
    QConnectionManager *connection() override { return &m_connection.object; }
    QWindowManager *windows() override { return &m_windows.object; }
    QAdminManager *admin() override { return &m_admin.object; }
    QMainMenu *menu() override { return &m_menu.object; }
    QViewManager *views() override { return &m_views.object; }
    QActionManager *actions() override { return &m_actions.object; }
    QDvrGridLayoutManager *layouts() override { return &m_layouts.object; }
    QIconManager *icons() override { return &m_icons.object; }
    QDealerData *dealers() override { return &m_dealers.object; }
    QMessageCenter *message() override { return &m_message.object; }
    QPluginManager *plugins() override { return &m_plugins.object; }
    QInputDeviceContext *input() override { return &m_input.object; }
    QAppLog *log() override { return &m_log.object; }
    QCurrentItem *current() override { return &m_current.object; }
    QPtzManager *ptz() override { return m_ptz; }
    QAudioPlayer *audio() override { return m_audio; }
    QVideoDisplayFactory *video() override { return &m_video.object; }
    QKivArchive *archive() override { return m_archive; }
    QEmapManager *emaps() override { return m_emaps; }
    QJoystickManager *joysticks() override { return &m_joysticks.object; }

signals:
    void mouseMoved(QWidget *widget, QMouseEvent *event);
    void mouseDragMoved(QWidget *widget, QDragMoveEvent *event);
    void mousePressed(QWidget *widget, QMouseEvent *event);
    void mouseReleased(QWidget *widget, QMouseEvent *event);

private slots:
    void onConnectionStateChanged(bool connected);

private:
    // Reports a member's construction before it and its destruction after it.
    class MemberTrace
    {
    public:
        MemberTrace(const std::function<void(const QString &)> &trace, const char *name);
        ~MemberTrace();
        MemberTrace(const MemberTrace &) = delete;
        MemberTrace &operator=(const MemberTrace &) = delete;

    private:
        const std::function<void(const QString &)> &m_trace;
        const char *m_name;
    };

    // One owned member and its trace.
    template <class T>
    struct Member
    {
        template <class... Args>
        explicit Member(const std::function<void(const QString &)> &trace, const char *name,
                        Args &&...args)
            : memberTrace(trace, name), object(std::forward<Args>(args)...)
        {
        }
        MemberTrace memberTrace;
        T object;
    };

    // The settings manager's face handed to the style sheet and language
    // managers, which are built before it (they only use it later).
    class SettingsRelay : public SettingsManagerInterface
    {
    public:
        explicit SettingsRelay(QKiv *kiv) : m_kiv(kiv) {}
        LocalSettingsInterface *localSettings(const QString &group) override;
        GlobalSettingsInterface *globalSettings(const QString &group) override;

    private:
        QKiv *m_kiv;
    };

    void startUp();
    void createToolWindows();
    void deleteToolWindows();
    void publishWindows();
    bool filterKey(QObject *watched, QKeyEvent *event);
    // Sends the release of every held key: its own release may never reach
    // the application.
    void releaseHeldKeys();
    // Sends the releases whose grace is over; with `all`, every release
    // waiting.
    void settleReleases(bool all);
    void scheduleReleases();

    // Registrations made during start-up.
    void registerSchedulerActions();
    void registerViews();
    void registerActions();
    void registerConfigEntry();
    void registerMainMenu();
    void registerQuickAccess();
    void registerVideoLayers();

    // Fixed before the members: their constructors read them.
    const Setup m_setup;
    const QString m_directory;
    SettingsRelay m_settingsRelay;

    QCoreApplication *const m_application;                 // 1
    Member<QAppLog> m_log;                                 // 2
    Member<QPluginManager> m_plugins;                      // 3
    Member<QStyleSheetManager> m_styleSheets;              // 4
    Member<QLanguageManager> m_languages;                  // 5
    Member<QCmdLine> m_cmdLine;                            // 6
    Member<QSettingsManager> m_settings;                   // 7
    Member<QAdminManager> m_admin;                         // 8
    Member<QConnectionManager> m_connection;               // 9
    Member<QWindowManager> m_windows;                      // 10
    Member<QViewManager> m_views;                          // 11
    Member<QMainMenu> m_menu;                              // 12
    Member<QActionManager> m_actions;                      // 13
    Member<QDvrGridLayoutManager> m_layouts;               // 14
    Member<QIconManager> m_icons;                          // 15
    Member<QDealerData> m_dealers;                         // 16
    Member<QMessageCenter> m_message;                      // 17
    Member<QInputDeviceContext> m_input;                   // 18
    Member<QCurrentItem> m_current;                        // 19
    Member<QCoreTaskScheduler2> m_guiThread;               // 20
    Member<QVideoDisplayFactory> m_video;                  // 21
    Member<QJoystickManager> m_joysticks;                  // 22
    IfApp *m_core = nullptr;                               // 23
    bool m_exiting = false;                                // 24
    QPtzManager *m_ptz = nullptr;                          // 25, owned
    QAudioPlayer *m_audio = nullptr;                       // 26, owned
    QKivArchive *m_archive = nullptr;                      // 27, child
    QEmapManager *m_emaps = nullptr;                       // 28, child
    QLogView *m_logView = nullptr;                         // 29, owned
    QPointer<QToolboxView> m_toolboxView;                  // 30, owned while connected
    QPointer<QWidget> m_ptzControlView;                    // 31, owned while connected
    QString m_settingsPath;
    // A key whose press a shortcut took, until its release.
    struct HeldKey
    {
        int key;          // Qt key of the press
        quint32 scanCode; // the keyboard's own code of the key; 0 when unknown
        int code;         // shortcut code of the press (modifiers and key)
        bool releasing = false;  // released; counts when no press follows
        QDeadlineTimer releaseDue; // end of the release's grace
        quint64 releaseStamp = 0;  // the display's time of the release; 0 when unknown
        bool dueSeen = false;    // the timer found the grace over once
    };
    QList<HeldKey> m_heldKeys;
    std::chrono::milliseconds m_releaseGrace = HeldKeyReleaseGrace;
    QTimer m_releaseTimer; // the earliest end of a release's grace
};

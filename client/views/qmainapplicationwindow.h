#pragma once

#include "client/base/mainapplicationwindowinterface.h"
#include "client/base/qcontextdata.h"
#include "client/base/qitemcontext.h"
#include "client/base/qviewwidget.h"

#include <QtCore/QPointer>
#include <QtWidgets/QFrame>

class GlobalSettingsInterface;
class KivInterface;
class LocalSettingsInterface;
class QMainViewWidget;

// A top-level window of the client. It shows exactly one view, chosen by the
// connection state: the main view frame ("MainView") while connected, else
// the connection screen of the state ("ConnectionView",
// "ConnectionBeginView", "ConnectionEndView"). A view type that is not
// registered leaves the window empty. The window registers itself with the
// window manager under its name for its whole life, and its title follows
// the current recorder, layout, camera and audio channel.
//
// While connected the window owns the profile settings group named after
// the window (see profileGroupName); the frame lives in its child
// "MainView".
//
// GUI thread only.
class QMainApplicationWindow : public QFrame, public MainApplicationWindowInterface
{
    Q_OBJECT
    Q_INTERFACES(MainApplicationWindowInterface)
    Q_PROPERTY(QString title READ title WRITE setTitle)
    Q_PROPERTY(QString icon READ icon)
    Q_PROPERTY(int currTab READ currTab WRITE setCurrTab)

public:
    // Width of the border drawn around the view; it marks the current
    // window while several are open.
    static constexpr int DefaultBorder = 2;

    // `windowName` names the window; the window manager lists (and the
    // window actions reach) names of the form "window.n<number>".
    // `contextData` is its context, to which the window name and number
    // are added when missing.
    QMainApplicationWindow(KivInterface *application, const QString &windowName,
                           const QContextData &contextData = QContextData(),
                           QWidget *parent = nullptr);
    ~QMainApplicationWindow() override;

    QString windowName() const { return m_windowName; }
    const QItemContext &context() const { return m_context; }
    // The window's title among several windows and in every list of windows:
    // its startup record's title, else "Window <number from 1>".
    QString title() const { return m_title; }
    void setTitle(const QString &title);
    QString icon() const { return QStringLiteral("monitor"); }
    int border() const { return m_border; }

    // While set, losing the connection closes the application.
    void setExitOnDisconnect(bool exit) { m_exitOnDisconnect = exit; }
    bool exitOnDisconnect() const { return m_exitOnDisconnect; }
    bool autoShowPanels() const { return m_autoShowPanels; }

    // The view shown now and its type; null / empty while none.
    QViewWidget *currentView() const { return m_view; }
    QString currentViewType() const { return m_viewType; }
    // The main view frame while connected, else null.
    QMainViewWidget *mainView() const;
    GlobalSettingsInterface *profileSettings() const { return m_profileSettings; }
    QString layoutTitle() const { return m_layoutTitle; }

    // Replaces the view by the one of the current connection state.
    void showViewForState();

    // The title from its parts: `parts` are the recorder title, the layout
    // title, the camera name and the audio channel name (empty ones are left
    // out); `severalWindows` puts the window's own title first.
    static QString composeTitle(bool connected, bool severalWindows, const QString &windowTitle,
                                const QStringList &parts);
    // The profile settings group of a window: its name made a valid group
    // name ("window.n0" keeps its settings in "window_n0").
    static QString profileGroupName(const QString &windowName);
    // The view type shown for a connection state; empty for none.
    static QString viewTypeForState(bool connected, int state);

    Q_INVOKABLE QStringList tabList() override;
    Q_INVOKABLE void setCurrTab(int tab) override;
    Q_INVOKABLE int currTab() override;
    Q_INVOKABLE void setAutoShowPanels(bool enable) override;

public slots:
    void refreshWindowTitle();
    void activateCurrentWindow(const QString &windowName);
    void onConnectionStateChanged();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool severalWindows() const;
    QRect viewRect() const;
    QString recorderTitle() const;
    QString channelName(const QString &key, bool video) const;

    KivInterface *m_application;
    QString m_windowName;
    QItemContext m_context;
    LocalSettingsInterface *m_localSettings = nullptr;
    GlobalSettingsInterface *m_profileSettings = nullptr;
    QPointer<QViewWidget> m_view;
    QString m_viewType;
    int m_border = DefaultBorder;
    bool m_autoShowPanels = true;
    bool m_exitOnDisconnect = false;
    QString m_title;
    QString m_layoutTitle;
};

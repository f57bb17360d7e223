#pragma once

#include "client/app/qconnectionaddress.h"
#include "client/base/qviewwidget.h"

#include <QtCore/QBasicTimer>
#include <QtCore/QRect>

#include <functional>

class QConnectionListWidget;
class QLabel;
class QToolButton;

// The start screen ("ConnectionView"): a top bar with the dealer logo and an
// exit button, the connection profiles as tiles in the middle, and a clock in
// the bottom bar. A click on a profile connects it, first asking for the
// central-server data it still lacks; a new direct-recorder profile connects
// at once. Below 700 px in either direction the bars give way to the list.
// The exit button asks for the administrator login, then the application's
// one "Close the application?" question (QKivExitAppAction::askToClose);
// while that question is open, it only brings it forward.
//
// Built afresh by the main window every time the connection returns to the
// disconnected state. Saves and loads nothing. GUI thread only.
class QConnectionView : public QViewWidget
{
    Q_OBJECT

public:
    static constexpr int TopBarHeight = 53;
    static constexpr int BottomBarHeight = 150;
    static constexpr int MinimumBarsSize = 700;
    static constexpr int ClockIntervalMs = 1000;

    // Where the parts of the screen go for a view rectangle and a number of
    // list entries (profiles and the add entry). `list` is relative to
    // `background`.
    struct Layout
    {
        bool barsVisible = false;
        QRect top;
        QRect bottom;
        QRect background;
        QRect list;
    };
    static Layout layoutFor(const QRect &view, int entries);

    QConnectionView(KivInterface *application, const QString &id,
                    LocalSettingsInterface *localSettings, GlobalSettingsInterface *globalSettings,
                    const QContextData &contextData, QWidget *parent = nullptr);
    ~QConnectionView() override;

    QConnectionAddress heldAddress() const { return m_address; }
    QConnectionListWidget *list() const { return m_list; }

    // Test seam: the profile form's modal run in connect mode; true and the
    // completed address when accepted.
    using Editor = std::function<bool(QWidget *parent, QConnectionAddress &address)>;
    void setConnectEditor(Editor editor) { m_editor = std::move(editor); }

    void saveSettings(SettingsInterface *) override {}
    void loadSettings(SettingsInterface *) override {}

public slots:
    void connectAddress(const QConnectionAddress &address);
    void addressAdded(const QConnectionAddress &address);
    void queuedConnect();
    void exit();
    void updateLayout();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    void refreshClock();

    QConnectionAddress m_address;
    QWidget *m_top;
    QLabel *m_logo;
    QToolButton *m_exitButton;
    QWidget *m_bottom;
    QLabel *m_time;
    QLabel *m_date;
    QWidget *m_background;
    QConnectionListWidget *m_list;
    QBasicTimer m_clock;
    Editor m_editor;
};

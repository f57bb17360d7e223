#pragma once

#include "client/base/qcontextdata.h"

#include <QtWidgets/QFrame>

class GlobalSettingsInterface;
class KivInterface;
class LocalSettingsInterface;
class QHBoxLayout;
class QLabel;
class QMainViewToolBar;
class QPropertyAnimation;
class QTabBar;
class QToolButton;
class QViewWidget;

// The header of the main view frame: the dealer's logo, two user tool areas,
// the tab bar of the main tabs, the button that edits the tab list
// (administrator mode only) and the main tool bar. A docked header sits above
// the tab views; a free one lies over them and slides away upwards when the
// pointer leaves it (the frame decides when). The docked state is not
// stored: every header starts docked.
//
// GUI thread only.
class QMainViewHeader : public QFrame
{
    Q_OBJECT

public:
    // Both settings objects may be null; they become children of the header.
    QMainViewHeader(KivInterface *application, LocalSettingsInterface *localSettings,
                    GlobalSettingsInterface *globalSettings, const QContextData &contextData,
                    QWidget *parent = nullptr);
    ~QMainViewHeader() override;

    QTabBar *tabBar() const { return m_tabBar; }
    QToolButton *editButton() const { return m_editButton; }
    QMainViewToolBar *toolBar() const { return m_toolBar; }
    QLabel *logo() const { return m_logo; }
    // The user tool areas; null when the tool area view is not available.
    QViewWidget *toolArea(int index) const;

    bool isDocked() const { return m_docked; }
    bool isHeaderHidden() const { return m_hidden; }
    bool isSliding() const;

    // Slide the free header in (down to y = 0) or out (above the parent).
    void slideIn();
    void slideOut();

signals:
    void dockedChanged();

public slots:
    void setDocked(bool dock);
    void updateLoginState();
    void onShowFinished();
    void onHideFinished();

private:
    QViewWidget *createToolArea(const QString &settingsName, const QContextData &contextData);

    KivInterface *m_application;
    QObject *m_admin;
    LocalSettingsInterface *m_localSettings;
    GlobalSettingsInterface *m_globalSettings;
    QHBoxLayout *m_layout;
    QLabel *m_logo;
    QTabBar *m_tabBar;
    QToolButton *m_editButton;
    QViewWidget *m_toolArea1 = nullptr;
    QViewWidget *m_toolArea2 = nullptr;
    QMainViewToolBar *m_toolBar;
    QPropertyAnimation *m_showAnimation;
    QPropertyAnimation *m_hideAnimation;
    bool m_docked = true;
    bool m_hidden = false;
};

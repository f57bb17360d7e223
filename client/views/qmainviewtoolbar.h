#pragma once

#include "client/base/qcontextdata.h"
#include "client/base/qitemcontext.h"
#include "client/views/qmainviewwidget.h"

#include <QtCore/QPointer>
#include <QtWidgets/QToolBar>

class KivInterface;
class QAction;
class QBalloonToolTip;
class QMainViewWidget;
class QMenu;

// The main tool bar of the frame's header: the input context actions (view,
// zoom, PTZ), the header's dock button, the application menu and the
// connect/disconnect action. The first time administrator mode ends after a
// newly added address was connected, it shows a hint balloon on how to get
// back into administrator mode.
//
// GUI thread only.
class QMainViewToolBar : public QToolBar
{
    Q_OBJECT

public:
    QMainViewToolBar(KivInterface *application, const QContextData &contextData,
                     QWidget *parent = nullptr);
    ~QMainViewToolBar() override;

    void setMainViewWidget(QMainViewWidget *frame);
    QMainViewWidget *mainViewWidget() const { return m_frame; }
    // The dock action's icon follows the header's docked state.
    void updateDockIcon();

    // The application menu's entries, in order (showMenu runs them).
    void fillMenu(QMenu *menu) const;

    QAction *dockAction() const { return m_dockAction; }
    QAction *aboutAction() const { return m_aboutAction; }
    QAction *adminAction() const { return m_adminAction; }
    QAction *menuAction() const { return m_menuAction; }
    // Null while the registry cannot make the action.
    QAction *connectionAction() const { return m_connectionAction; }
    QAction *contextAction(int index) const;
    QBalloonToolTip *hintBalloon() const { return m_hint; }
    bool isHintPending() const { return m_hintPending; }

public slots:
    void about();
    void showMenu();
    void dockHeader();
    void onLoginChanged(bool enabled);

private:
    QAction *createContextAction(const QString &name);

    KivInterface *m_application;
    QItemContext m_context;
    QBalloonToolTip *m_hint;
    bool m_hintPending = true;
    QAction *m_dockAction = nullptr;
    QAction *m_aboutAction = nullptr;
    QAction *m_adminAction = nullptr;
    QAction *m_menuAction = nullptr;
    QAction *m_connectionAction = nullptr;
    QAction *m_viewAction = nullptr;
    QAction *m_zoomAction = nullptr;
    QAction *m_ptzAction = nullptr;
    QPointer<QMainViewWidget> m_frame;
};

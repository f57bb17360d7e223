#pragma once

#include "client/base/qviewwidget.h"

class QVBoxLayout;
class QXmlTreeWidget;
class WindowStateInterface;

// The tree of e-maps (view type "EmapManagerView"). A left click on an e-map
// shows it in the view's window; the tree follows the e-map the window shows.
// It keeps no settings. GUI thread only.
class QEmapManagerView : public QViewWidget
{
    Q_OBJECT

public:
    QEmapManagerView(KivInterface *application, const QString &id,
                     LocalSettingsInterface *localSettings,
                     GlobalSettingsInterface *globalSettings, const QContextData &contextData,
                     QWidget *parent = nullptr);
    ~QEmapManagerView() override;

    QXmlTreeWidget *treeWidget() const { return m_tree; }

private slots:
    void resetEmapTree();
    void showEmapOnMonitor(const QString &id);
    void onViewChanged(const QString &view);

private:
    QXmlTreeWidget *m_tree;
    QVBoxLayout *m_layout;
    WindowStateInterface *m_windowState = nullptr; // owned by the window manager
};

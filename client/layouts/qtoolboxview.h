#pragma once

#include "client/base/qviewwidget.h"

#include <memory>

class QDeviceBrowser;
class QDeviceTreeWidget;
class QGridLayoutManagerView;
class QTabWidgetEx;
class QToolButton;
class QVBoxLayout;
class QXmlComboBox;
class QXmlTreeWidget;

// The "User Interface Toolbox": the building blocks an administrator drags
// onto layouts, tool bars and e-maps, in four tabs: the layout tree, the
// recorders with their objects (with adding and removing recorders and the
// choice of an object's icon), the view types and the actions. Outside
// administrator mode only the Layouts tab shows, without a tab bar, and
// nothing can be dragged.
//
// Made by the application as a floating tool window while connected (empty
// view id, no parent) and by the view registry as "ToolboxView". It keeps no
// profile settings; a top-level toolbox keeps its window geometry in the
// local key "geometry". GUI thread only; device changes arrive as queued
// callbacks on the GUI-thread scheduler.
class QToolboxView : public QViewWidget
{
    Q_OBJECT

public:
    QToolboxView(KivInterface *application, const QString &id,
                 LocalSettingsInterface *localSettings, GlobalSettingsInterface *globalSettings,
                 const QContextData &contextData, QWidget *parent = nullptr);
    ~QToolboxView() override;

    QTabWidgetEx *tabWidget() const { return m_tabWidget; }
    QXmlComboBox *devicesBox() const { return m_devicesBox; }
    QDeviceTreeWidget *devicesWidget() const { return m_devicesWidget; }
    QXmlTreeWidget *viewsWidget() const { return m_viewsWidget; }
    QXmlTreeWidget *actionsWidget() const { return m_actionsWidget; }
    QToolButton *addServerButton() const { return m_addServer; }
    QToolButton *delServerButton() const { return m_delServer; }
    QGridLayoutManagerView *layoutsView() const { return m_layoutsView; }

public slots:
    void setDragEnabled(bool enabled);

protected:
    // The add-server dialog, run modally: the new server's id when it was
    // accepted with one, else empty.
    virtual QString runAddServerDialog();
    // Removes a recorder from the recorder plug-in; false when that failed.
    virtual bool removeServer(const QString &serverId);

private slots:
    void setDeviceInfo(const QString &device);
    void initLayouts();
    void refreshViewList();
    void refreshActionList();
    void contextMenuForItem(const QString &object);
    void changeItemIcon(const QString &object);
    void onLoginChanged(bool enabled);
    void addServer();
    void delServer();

private:
    void buildForm();

    QTabWidgetEx *m_tabWidget = nullptr;
    QWidget *m_layoutsTab = nullptr;
    QVBoxLayout *m_layoutsLayout = nullptr;
    QGridLayoutManagerView *m_layoutsView = nullptr;
    QXmlComboBox *m_devicesBox = nullptr;
    QDeviceTreeWidget *m_devicesWidget = nullptr;
    QToolButton *m_addServer = nullptr;
    QToolButton *m_delServer = nullptr;
    QXmlTreeWidget *m_viewsWidget = nullptr;
    QXmlTreeWidget *m_actionsWidget = nullptr;
    std::unique_ptr<QDeviceBrowser> m_browser;
};

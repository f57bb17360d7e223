#pragma once

#include "client/base/qviewwidget.h"

#include <memory>

class QDeviceBrowser;
class QDeviceTreeWidget;
class QVBoxLayout;
class QXmlComboBox;

// The recorders the client is connected to, in a combo box, and the object
// tree (cameras, audio channels, inputs, outputs) of the chosen one below
// it; the chosen recorder follows the client's current device both ways. In
// administrator mode an object's menu changes its icon or assigns it a
// keyboard shortcut. Keeps no settings.
//
// Registered as "ServersView". GUI thread only; device changes arrive as
// queued callbacks on the GUI-thread scheduler.
class QServersView : public QViewWidget
{
    Q_OBJECT

public:
    QServersView(KivInterface *application, const QString &id,
                 LocalSettingsInterface *localSettings, GlobalSettingsInterface *globalSettings,
                 const QContextData &contextData, QWidget *parent = nullptr);
    ~QServersView() override;

    QXmlComboBox *devicesBox() const { return m_form.devicesBox; }
    QDeviceTreeWidget *devicesWidget() const { return m_form.devicesWidget; }

private slots:
    void selectedDeviceChanged(const QString &device);
    void currentDeviceChanged();
    void contextMenuForItem(const QString &object);
    void setItemIcon(const QString &object);
    void setItemShortcut(const QString &object);

private:
    struct Form
    {
        QVBoxLayout *verticalLayout = nullptr;
        QXmlComboBox *devicesBox = nullptr;
        QDeviceTreeWidget *devicesWidget = nullptr;
    };

    void buildForm();

    Form m_form;
    std::unique_ptr<QDeviceBrowser> m_browser;
};

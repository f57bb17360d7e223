#pragma once

#include "client/base/qviewwidget.h"

#include <QtCore/QPointer>

#include <memory>

class IfDvrControllerTree;
class QCoreCallback;
class QHBoxLayout;
class QToolBar;
class QXmlComboBox;

// One-row client view ("LayoutsToolBar"): a combo box choosing the current
// recorder, then a tool bar with one entry per element of the current
// recorder's layout group (layouts as buttons, nested groups as combo
// boxes), then the recorder's tool area. Follows the client's current
// device both ways. GUI thread only.
class QLayoutActionsToolBar : public QViewWidget
{
    Q_OBJECT

public:
    // Width of the recorder's tool area.
    static constexpr int ToolAreaWidth = 200;

    QLayoutActionsToolBar(KivInterface *application, const QString &id,
                          LocalSettingsInterface *localSettings,
                          GlobalSettingsInterface *globalSettings, const QContextData &context,
                          QWidget *parent = nullptr);
    ~QLayoutActionsToolBar() override;

    QToolBar *toolBar() const { return m_toolBar; }
    QXmlComboBox *dvrComboBox() const;
    QWidget *toolArea() const { return m_toolArea; }

private slots:
    void refreshActions();
    void onLayoutsChanged(const QString &deviceId);
    void refreshDvrs();
    void refreshLayouts();
    void changeCurrentDevice(const QString &deviceId);
    void onDeviceChanged();

private:
    struct Ui;

    QString currentDevice() const;

    std::unique_ptr<Ui> m_ui;
    QToolBar *m_toolBar = nullptr;
    QPointer<QWidget> m_toolArea;
    IfDvrControllerTree *m_dvrController = nullptr; // not owned
    std::unique_ptr<QCoreCallback> m_callbacks;
};

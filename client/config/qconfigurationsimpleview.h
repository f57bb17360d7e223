#pragma once

#include "client/base/qviewwidget.h"

class QConfigurationApplyBar;
class QScrollArea;

// A host for exactly one configuration view ("ConfigViewSimple.<view id>"),
// with the same Apply bar conventions as the configuration screen but
// without its device list and tree. Saves and loads nothing. GUI thread only.
class QConfigurationSimpleView : public QViewWidget
{
    Q_OBJECT
    Q_PROPERTY(bool applyButton READ hasApplyButton WRITE setApplyButton)

public:
    QConfigurationSimpleView(KivInterface *application, const QString &id,
                             LocalSettingsInterface *localSettings,
                             GlobalSettingsInterface *globalSettings,
                             const QContextData &contextData, QWidget *parent = nullptr);

    // The id of the embedded view: this view's id after its first ".".
    QString embeddedViewId() const { return m_embeddedId; }
    QWidget *embeddedWidget() const;

    bool hasApplyButton() const;
    void setApplyButton(bool visible);

    void saveSettings(SettingsInterface *) override {}
    void loadSettings(SettingsInterface *) override {}

signals:
    void apply();

private:
    QString m_embeddedId;
    QScrollArea *m_area;
    QConfigurationApplyBar *m_applyBar;
};

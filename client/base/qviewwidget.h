#pragma once

#include "client/base/persistentobjectinterface.h"
#include "client/base/qcontextdata.h"
#include "client/base/qitemcontext.h"

#include <QtWidgets/QWidget>

class KivInterface;
class LocalSettingsInterface;
class GlobalSettingsInterface;

// Base of every view made by a view factory. It adopts the settings objects
// it is given (both become its children) and is the persistent object of the
// global one. Views that persist state override the PersistentObjectInterface
// operations, call loadSettings() as the last step of their constructor and
// connect their change signals to setModified(). GUI thread only.
class QViewWidget : public QWidget, public PersistentObjectInterface
{
    Q_OBJECT
    Q_INTERFACES(PersistentObjectInterface)

public:
    QViewWidget(KivInterface *application, const QString &id,
                LocalSettingsInterface *localSettings, GlobalSettingsInterface *globalSettings,
                const QContextData &contextData, QWidget *parent = nullptr);
    ~QViewWidget() override;

    QString viewId() const { return m_id; }
    KivInterface *application() const { return m_application; }
    // The context given at construction.
    QContextData baseContext() const { return m_context.base(); }
    // The view's context: the construction context as base, plus the view's
    // own overrides.
    const QItemContext &context() const { return m_context; }
    QItemContext &context() { return m_context; }
    LocalSettingsInterface *localSettings() const { return m_localSettings; }
    GlobalSettingsInterface *globalSettings() const { return m_globalSettings; }

    // Restores the view from its global settings at once.
    void loadSettings();
    // Saves the view now when a change is pending.
    void saveSettings();

    // Nothing to persist in the base.
    void saveSettings(SettingsInterface *settings) override;
    void loadSettings(SettingsInterface *settings) override;

public slots:
    // Marks the view changed: the global settings save it after their delay.
    void setModified();

private:
    KivInterface *m_application;
    QString m_id;
    QItemContext m_context;
    LocalSettingsInterface *m_localSettings;
    GlobalSettingsInterface *m_globalSettings;
};

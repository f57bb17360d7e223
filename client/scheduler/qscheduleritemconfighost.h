#pragma once

#include "client/base/qviewwidget.h"
#include "client/base/viewmanagerinterface.h"

#include <QtCore/QPointer>

class QSchedulerItemConfigView;

// What the view registry hands out for a scheduler item dialog's view id: a
// hidden view that owns the dialog (a QDialog cannot be a view itself). The
// dialog is a window of its own, parented to the host, and goes with it.
class QSchedulerItemConfigHost : public QViewWidget
{
    Q_OBJECT

public:
    QSchedulerItemConfigHost(KivInterface *application, const QString &id,
                             LocalSettingsInterface *localSettings,
                             GlobalSettingsInterface *globalSettings,
                             const QContextData &contextData, QWidget *parent);

    QSchedulerItemConfigView *dialog() const { return m_dialog; }
    void setDialog(QSchedulerItemConfigView *dialog) { m_dialog = dialog; }

private:
    QPointer<QSchedulerItemConfigView> m_dialog;
};

// The view factory of dialog class T, constructed with (application, id, no
// settings, context, host).
template<class T> class QSchedulerItemConfigFactory : public ViewFactoryInterface
{
public:
    explicit QSchedulerItemConfigFactory(KivInterface *application) : m_application(application) { }

    bool hasFlags(uint flags) const override { return flags == 0; }
    QViewWidget *createView(QWidget *parent, const QString &id,
                            LocalSettingsInterface *localSettings,
                            GlobalSettingsInterface *globalSettings,
                            const QContextData &context) override
    {
        auto *host = new QSchedulerItemConfigHost(m_application, id, localSettings, globalSettings,
                                                  context, parent);
        host->setDialog(new T(m_application, id, nullptr, nullptr, context, host));
        return host;
    }

private:
    KivInterface *const m_application; // not owned
};

#pragma once

#include "client/base/qcontextdata.h"
#include "client/base/scheduleritemconfiginterface.h"
#include "client/scheduler/qschedulercommandhelper.h"
#include "core/scheduler/qschedulercommands.h"

#include <QtWidgets/QDialog>

class GlobalSettingsInterface;
class KivInterface;
class LocalSettingsInterface;
class QBoxLayout;
class QHBoxLayout;
class QPushButton;
class QSpinBox;
class QXmlComboBox;

// Base of the scheduler item dialogs. A dialog reads its item with the item
// type's Get command in load() and writes it with the Set command when "Ok"
// is pressed, closing with accept() whatever the outcome; "Cancel" sends
// nothing. Both commands go to the scheduler object found by load(), which is
// held until the dialog goes. A missing scheduler object or command is shown
// in an error box instead of being sent. GUI thread only; run modally.
class QSchedulerItemConfigView : public QDialog, public SchedulerItemConfigInterface
{
    Q_OBJECT
    Q_INTERFACES(SchedulerItemConfigInterface)

public:
    // Keeps no settings: both settings objects are deleted at once.
    QSchedulerItemConfigView(KivInterface *application, const QString &id,
                             LocalSettingsInterface *localSettings,
                             GlobalSettingsInterface *globalSettings,
                             const QContextData &contextData, QWidget *parent = nullptr);
    ~QSchedulerItemConfigView() override;

    void load() override { }
    void setTask(const QString &task) override { m_task = task; }
    void setItem(const QString &item) override { m_item = item; }
    void setScheduler(const QString &scheduler) override { m_scheduler = scheduler; }

    QString task() const { return m_task; }
    QString item() const { return m_item; }
    QString scheduler() const { return m_scheduler; }
    KivInterface *application() const { return m_application; }

    // The dialog made by the view registry for a "config" view id: the view
    // itself or the dialog its host holds; null for any other view.
    static QSchedulerItemConfigView *fromView(QWidget *view);

protected:
    // Looks the scheduler object up and runs the Get command IfGet for the
    // item; fill(response) runs only when it succeeded.
    template<class IfGet, class Fill> bool loadItem(Fill &&fill)
    {
        m_proxy = QSchedulerCommandHelper::findScheduler(m_application, m_scheduler);
        if (!m_proxy) {
            disableOk();
            QSchedulerCommandHelper::showSchedulerMissing(this, m_scheduler);
            return false;
        }
        const QIfPtr<IfGet> command = QSchedulerCommandHelper::create<IfGet>(m_application);
        if (!command) {
            QSchedulerCommandHelper::showCommandMissing(this, IfGet::IID);
            return false;
        }
        auto &request = QSchedulerCommandHelper::request(command);
        request.taskName = m_task;
        request.itemName = m_item;
        if (!QSchedulerCommandHelper::run(m_application, m_proxy.get(), command.get(), this))
            return false;
        fill(QSchedulerCommandHelper::response(command));
        return true;
    }

    // Sends the Set command IfSet with the item's values (fill(request)) to
    // the scheduler object load() found, then accepts the dialog.
    template<class IfSet, class Fill> void storeItem(Fill &&fill)
    {
        if (!m_proxy) {
            QSchedulerCommandHelper::showSchedulerMissing(this, m_scheduler);
        } else if (const QIfPtr<IfSet> command
                   = QSchedulerCommandHelper::create<IfSet>(m_application)) {
            auto &request = QSchedulerCommandHelper::request(command);
            request.taskName = m_task;
            request.itemName = m_item;
            fill(request);
            QSchedulerCommandHelper::run(m_application, m_proxy.get(), command.get(), this);
        } else {
            QSchedulerCommandHelper::showCommandMissing(this, IfSet::IID);
        }
        accept();
    }

    // The row every form ends with: a spacer, "okButton" ("Ok") and
    // "cancelButton" ("Cancel", rejects on press). The caller connects
    // okButton's pressed().
    QHBoxLayout *makeButtonRow(const QString &layoutName = QStringLiteral("horizontalLayout_3"));
    QPushButton *okButton() const { return m_okButton; }
    // An XML combo box "comboBox" with the application's icons.
    QXmlComboBox *makeObjectBox();
    // A spin box "spinBox": 0 to 9999, suffix " s".
    QSpinBox *makeSecondsBox();
    // Fills `box` from the objects document (its root "item" shown as a
    // heading) and selects `selected`; a text that is no XML leaves it empty.
    static void fillObjects(QXmlComboBox *box, const QString &objects, const QString &selected);

private:
    void disableOk();

    KivInterface *const m_application;
    QString m_task;
    QString m_item;
    QString m_scheduler;
    QIfPtr<IfObjectProxy> m_proxy;
    QPushButton *m_okButton = nullptr;
};

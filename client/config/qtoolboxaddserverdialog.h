#pragma once

#include "core/app/qifptr.h"

#include <QtCore/QTimer>
#include <QtWidgets/QDialog>

#include <memory>

class IfCmd;
class KivInterface;
class QCoreCallback;
class QLabel;
class QLineEdit;
class QPushButton;

// Adds a recorder to the recorder plug-in's list ("TarnSetServer" to
// "object.TarnConnectionManager..kiv") and then watches the new connection
// once a second until it has logged in, showing the connection's state text
// meanwhile. Cancelling while it connects removes the recorder again.
//
// The state is asked without blocking: the answer to "TarnGetServerState"
// comes back as a queued callback on the GUI-thread scheduler. The login and
// password go only into the command (the plug-in stores them with the
// recorder list); they are never logged.
//
// The static operations are also used by the toolbox to remove a recorder.
// GUI thread only.
class QToolboxAddServerDialog : public QDialog
{
    Q_OBJECT

public:
    static constexpr int PollMs = 1000;
    static const QString ConnectionManagerObject;

    explicit QToolboxAddServerDialog(KivInterface *application, QWidget *parent = nullptr);
    ~QToolboxAddServerDialog() override;

    // The id the plug-in gave the new recorder; empty until it was added.
    QString serverId() const { return m_serverId; }

    // Sends "TarnSetServer" (replacing `serverId` when it is not empty) and
    // waits in the command dialog; `serverId` receives the stored id, or is
    // cleared when that failed.
    static bool addServer(KivInterface *application, QWidget *parent, const QString &address,
                          int port, const QString &login, const QString &password,
                          QString &serverId);
    // Sends "TarnDelServer" and waits in the command dialog.
    static bool removeServer(KivInterface *application, QWidget *parent, const QString &serverId);
    // Sends "TarnGetServerState" and returns at once with the command, whose
    // notifier reports the answer; null when it could not be sent.
    static QIfPtr<IfCmd> requestServerState(KivInterface *application, const QString &serverId);

    // Test seam: the poll period.
    void setPollInterval(int ms) { m_pollTimer.setInterval(ms); }

public slots:
    void reject() override;

private slots:
    void onOkClicked();
    void onCancelClicked();
    void onTimer();

private:
    void buildForm();
    void onStateAnswered(int);
    void dropStateRequest();
    void showStatus(const QString &text);

    KivInterface *m_application; // not owned
    QTimer m_pollTimer;
    QString m_serverId;
    std::unique_ptr<QCoreCallback> m_callbacks;
    QIfPtr<IfCmd> m_stateCommand;

    QLabel *m_warning = nullptr;
    QLabel *m_infoMessage = nullptr;
    QLineEdit *m_address = nullptr;
    QLineEdit *m_port = nullptr;
    QLineEdit *m_login = nullptr;
    QLineEdit *m_password = nullptr;
    QPushButton *m_okButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
};

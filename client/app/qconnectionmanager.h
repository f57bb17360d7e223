#pragma once

#include "client/app/qconnectionaddress.h"
#include "client/base/connectionmanagerinterface.h"

#include <QtCore/QEventLoop>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <functional>
#include <memory>

class IfCentralServerConnection;
class IfCentralServerState;
class IfConnectionManager;
class IfDvrController;
class KivInterface;
class QConnectionAddressBook;
class QCoreCallback;
class QSettingsManager;

// The client's single connection. Connecting opens the profile in the
// recorder controller (when present), the core connection manager and the
// client settings manager, then emits loadSettings(); disconnecting emits
// saveSettings() and closes them in reverse. A central-server profile first
// logs in through the core plug-in "CentralServerConnection", waiting in a
// nested event loop; without that plug-in only direct-recorder profiles
// connect, and a central-server profile fails with the error box and a log
// line saying why.
//
// GUI thread only. Central-server notifications may come from any thread;
// they reach onCentralState through the GUI thread's task queue. releaseCore
// must run before the core stops.
class QConnectionManager : public QObject, public ConnectionManagerInterface
{
    Q_OBJECT
    Q_INTERFACES(ConnectionManagerInterface)
    Q_CLASSINFO("ClassID", "{50D4BDEF-72D0-4925-BA78-5BA7D0656A6F}")
    Q_CLASSINFO("InterfaceID", "{606DC58B-D1D0-402d-B30F-D8635FF3B07C}")
    Q_CLASSINFO("EventsID", "{4ADB7551-1A18-4f75-8DD2-42864BD8A466}")
    Q_CLASSINFO("ToSuperClass", "QConnectionManager")

public:
    // The core plug-ins looked up by name.
    static const QString CentralServerPlugin;
    static const QString DvrControllerPlugin;
    // Client option holding the password of the central server's local
    // configuration account, which only selects the text of an
    // authorization error.
    static const QString LocalConfigurationPasswordOption;

    // Lets the operator complete an incomplete central-server address (the
    // connection profile form in its connect mode); true when accepted.
    using AddressEditor = std::function<bool(QConnectionAddress &address)>;
    // Shows the central-server error box with the given text.
    using ErrorBox = std::function<void(const QString &text)>;

    // `settings` may be null.
    QConnectionManager(QObject *parent, QSettingsManager *settings);
    ~QConnectionManager() override;

    // Called once by the application object after its other members exist:
    // loads the address book, takes the core connection manager and looks
    // up the optional core plug-ins.
    void setApplication(KivInterface *app);
    // Detaches from the central-server notifier and forgets the plug-ins.
    void releaseCore();

    void setAddressEditor(AddressEditor editor) { m_addressEditor = std::move(editor); }
    AddressEditor addressEditor() const { return m_addressEditor; }
    // Replaces the toolkit's critical message box (tests, embedding hosts).
    void setErrorBox(ErrorBox box) { m_errorBox = std::move(box); }

    QConnectionAddress currentAddress() const { return m_current; }
    QConnectionAddressBook *addressBook() const { return m_book; }
    void markNewAddress() { m_newAddress = true; }
    bool isNewAddress() const { return m_newAddress; }

    bool isConnected() override { return m_state == ConnectionState::Connected; }
    ConnectionState connectionState() override { return m_state; }
    int lastErrorCode() override { return m_lastError; }

    Q_INVOKABLE QString connectionId() override { return m_current.name; }
    Q_INVOKABLE int connectionPort() override { return m_current.port; }
    Q_INVOKABLE QString connectionLogin() override { return m_current.login; }
    Q_INVOKABLE QString connectionPassword() override { return m_current.password; }
    Q_INVOKABLE QString connectionAddress() override { return m_current.address; }
    Q_INVOKABLE bool isCentralServer() override { return m_current.serverManager; }

    // The text of a central-server state ("Connecting ...", ...).
    static QString stateText(int centralState);
    // The central-server error text of the current attempt.
    QString centralErrorText() const;

public slots:
    bool connect(const QConnectionAddress &address);
    bool connect(const QString &id, const QString &title, const QString &address, int port,
                 const QString &login, const QString &password) override;
    bool connect(const QString &id, const QString &title) override;
    bool disconnect() override;
    void onSysSleep();
    void onSysWake();

signals:
    void loadSettings();
    void saveSettings();
    void connectionStateChanged(bool connected);
    void connectionStateChanged(ConnectionState state);
    void connectionStateMessage(const QString &message);
    void connectionError(const QString &message);

private:
    // Runs on the GUI thread for every central-server notification.
    void onCentralState(IfCentralServerState *state);
    void setState(ConnectionState state);
    bool failConnect();
    bool loginCentral();
    void showError(const QString &text);

    bool m_newAddress = false;
    KivInterface *m_app = nullptr;                   // not owned
    IfConnectionManager *m_coreConnection = nullptr; // the core's, not counted
    QSettingsManager *m_settings;                    // not owned
    QConnectionAddress m_current;
    QConnectionAddress m_remembered;
    ConnectionState m_state = ConnectionState::Disconnected;
    QConnectionAddressBook *m_book; // child
    IfCentralServerConnection *m_central = nullptr;
    IfDvrController *m_dvr = nullptr;
    std::unique_ptr<QCoreCallback> m_callbacks;
    QEventLoop m_loginLoop;
    int m_lastError = 0;
    AddressEditor m_addressEditor;
    ErrorBox m_errorBox;
};

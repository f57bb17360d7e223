/*
 * Opens and closes the one connection and tracks its state. The connect overloads build a profile
 * and end in the one taking an address, which logs in to the central server if the profile asks
 * for it, starts the recorder controller, tells the core and the settings manager, and then
 * signals. The login waits in m_loginLoop, which onCentralState ends from a queued notification,
 * so other GUI events run meanwhile and members may change under it. setApplication must come
 * before the first connect, since it looks up the core objects used here.
 */
#include "client/app/qconnectionmanager.h"

#include "client/app/qconnectionaddressbook.h"
#include "client/app/qsettingsmanager.h"
#include "client/base/apploginterface.h"
#include "client/base/cmdlineinterface.h"
#include "client/base/ifcentralserver.h"
#include "client/base/kivinterface.h"
#include "client/base/messagecenterinterface.h"
#include "core/app/ifapp.h"
#include "core/app/ifconnectionmanager.h"
#include "core/app/ifplugin.h"
#include "core/app/qcorecallback.h"

#include <QtWidgets/QMessageBox>

const QString QConnectionManager::CentralServerPlugin = QStringLiteral("CentralServerConnection");
const QString QConnectionManager::DvrControllerPlugin = QStringLiteral("DvrController");
const QString QConnectionManager::LocalConfigurationPasswordOption =
    QStringLiteral("centralServer.localConfigurationPassword");

namespace {
const QString DefaultProfile = QStringLiteral("default");
const QString LocalConfigurationLogin = QStringLiteral("localConfiguration");
// Factory default of the local configuration account; the option above
// overrides it.
const QString DefaultLocalConfigurationPassword = QStringLiteral("dadudeduzi");
const QString DirectMode = QStringLiteral("kiv");
const QString CentralMode = QStringLiteral("centralServer");
const QString ConnectionAction = QStringLiteral("ConnectionAction");
} // namespace

QConnectionManager::QConnectionManager(QObject *parent, QSettingsManager *settings)
    : QObject(parent), m_settings(settings), m_book(new QConnectionAddressBook(this))
{
}

QConnectionManager::~QConnectionManager()
{
    releaseCore();
}

void QConnectionManager::setApplication(KivInterface *app)
{
    m_app = app;
    if (!app)
        return;
    m_book->init(m_settings, app->dealers());

    IfApp *core = app->core();
    m_coreConnection = core ? core->connectionManager() : nullptr;

    // Notifications of the central server come from its threads; the
    // registry queues them to the GUI thread. Without that queue the
    // central-server mode is not offered.
    if (IfTaskScheduler *gui = app->guiThread())
        m_callbacks = std::make_unique<QCoreCallback>(gui);

    IfPluginManager *plugins = core ? core->pluginManager() : nullptr;
    if (plugins) {
        // queryPlugin hands back an untyped pointer, so the cast is right only for the interface
        // whose IID was asked for.
        void *out = nullptr;
        if (plugins->queryPlugin(DvrControllerPlugin, IfDvrController::IID, &out))
            m_dvr = static_cast<IfDvrController *>(out);
        out = nullptr;
        if (m_callbacks && plugins->queryPlugin(CentralServerPlugin, IfCentralServerConnection::IID, &out))
            m_central = static_cast<IfCentralServerConnection *>(out);
    }
    if (m_central && m_callbacks) {
        if (IfNotify *notifier = m_central->notifier())
            m_callbacks->connect(notifier, this, &QConnectionManager::onCentralState);
    }
}

void QConnectionManager::releaseCore()
{
    // Detached first, so that no notification is delivered once the pointers below are cleared.
    m_callbacks.reset();
    m_dvr = nullptr;
    m_central = nullptr;
    // A login still waiting can no longer be told its end.
    if (m_loginLoop.isRunning())
        m_loginLoop.quit();
}

QString QConnectionManager::stateText(int centralState)
{
    switch (centralState) {
    case CentralServer::Disconnected:
        return tr("Disconnected");
    case CentralServer::Connecting:
        return tr("Connecting ...");
    case CentralServer::LoggingIn:
        return tr("Logging in ...");
    case CentralServer::Initializing:
        return tr("Initializing ...");
    case CentralServer::Connected:
        return tr("Connected");
    case CentralServer::Error:
        return tr("Connection error !");
    default:
        return QStringLiteral("...");
    }
}

QString QConnectionManager::centralErrorText() const
{
    QString text;
    if (m_central && m_central->state() == CentralServer::Error) {
        switch (m_central->errorCode()) {
        case CentralServer::NetworkError:
            text = QObject::tr("Network error !");
            break;
        case CentralServer::AuthorizationError: {
            CmdLineInterface *options = m_app ? m_app->cmdLine() : nullptr;
            const QString localPassword =
                options ? options->value(LocalConfigurationPasswordOption,
                                         DefaultLocalConfigurationPassword)
                              .toString()
                        : DefaultLocalConfigurationPassword;
            if (m_current.login == LocalConfigurationLogin && m_current.password == localPassword)
                text = QObject::tr("Authorization required !");
            else
                text = QObject::tr("Authorization error ! Contact your network administrator.");
            break;
        }
        case CentralServer::UserBlocked:
            text = QObject::tr("User blocked ! Contact your network administrator.");
            break;
        default:
            break;
        }
        text += QStringLiteral("\r\n") + m_central->errorText();
    }
    // Empty just when there is no plug-in or its state is not Error: the branch above adds at
    // least the line break.
    if (text.isEmpty())
        text = QObject::tr("Unknown error !");
    return text;
}

void QConnectionManager::setState(ConnectionState state)
{
    if (state == m_state)
        return;
    // Stored before the signal, so a slot that asks for the state gets the new one. The bool
    // overload is not emitted here, so a failed attempt leaves listeners of the connected flag
    // untouched.
    m_state = state;
    emit connectionStateChanged(state);
}

bool QConnectionManager::failConnect()
{
    setState(ConnectionState::Disconnected);
    return false;
}

void QConnectionManager::showError(const QString &text)
{
    if (m_errorBox) {
        m_errorBox(text);
        return;
    }
    QMessageBox::critical(nullptr, QObject::tr("Central Server connection error !"), text,
                          QMessageBox::Ok);
}

bool QConnectionManager::loginCentral()
{
    if (!m_central) {
        // The profile cannot connect here at all: the operator is told why
        // rather than left with a connect that does nothing.
        const QString text =
            tr("This installation cannot connect to a central server: the profile \"%1\" "
               "needs central-server support, which is not installed. Connect to a "
               "recorder directly instead.")
                .arg(m_current.description.isEmpty() ? m_current.name : m_current.description);
        if (AppLogInterface *log = m_app ? m_app->log() : nullptr)
            log->write(QStringLiteral("Connection: profile \"%1\" needs the core plug-in \"%2\", "
                                      "which is not loaded; not connected")
                           .arg(m_current.name, CentralServerPlugin));
        showError(text);
        return false;
    }
    if (!m_current.isComplete()) {
        // The form works on a copy, so a cancelled or still incomplete edit leaves m_current as it
        // was. Accepted data goes to m_current and is not written to the address book here.
        QConnectionAddress edited = m_current;
        if (!m_addressEditor || !m_addressEditor(edited) || !edited.isComplete())
            return false;
        m_current = edited;
        // The form may have run a while; the core may be gone by now.
        if (!m_central)
            return false;
    }

    // The result arrives through the GUI thread's queue, so a login that ends at once is still
    // handled inside exec. If onCentralState ran directly within login, its quit would come before
    // exec, have no effect, and leave the loop waiting.
    m_central->login(m_current.address, m_current.port, m_current.login, m_current.password,
                     m_current.domainLogin);
    m_loginLoop.exec();

    if (!m_central) // released while waiting: the application is closing
        return false;
    if (m_central->state() != CentralServer::Connected) {
        showError(centralErrorText());
        // The error box runs its own event loop, so releaseCore may have cleared the pointer
        // meanwhile.
        if (m_central)
            m_central->logout();
        return false;
    }
    if (m_dvr) {
        const bool proxy = m_current.proxy;
        m_dvr->start(CentralMode, m_central->handoverText1(), m_central->handoverText2(),
                     proxy ? m_central->proxyAddress() : QString(),
                     proxy ? m_central->proxyPort() : 0);
    }
    return true;
}

bool QConnectionManager::connect(const QConnectionAddress &address)
{
    // Also refuses a call made from the nested loop while a login is waiting, since the state is
    // then Connecting.
    if (m_state != ConnectionState::Disconnected)
        return false;
    // Set before the signal, so that slots see the new profile; after a failed login it stays as
    // the current address.
    m_current = address;
    m_lastError = 0;
    setState(ConnectionState::Connecting);

    if (m_current.serverManager) {
        if (!loginCentral())
            return failConnect();
    } else if (m_dvr) {
        m_dvr->start(DirectMode);
    }

    // The result of the core's connect is not used: the core keeps its own
    // state and reports it through its notifiers.
    if (m_coreConnection)
        m_coreConnection->connect(m_current.name, m_current.login, m_current.password);
    if (m_settings)
        m_settings->connected(m_current.name);
    // The state is still Connecting here, so isConnected() answers false to slots that load their
    // settings.
    emit loadSettings();
    // Set directly rather than through setState, because both overloads must go out, with the
    // state already Connected when the first slot runs.
    m_state = ConnectionState::Connected;
    emit connectionStateChanged(true);
    emit connectionStateChanged(ConnectionState::Connected);
    return true;
}

bool QConnectionManager::connect(const QString &id, const QString &title, const QString &address,
                                 int port, const QString &login, const QString &password)
{
    QConnectionAddress profile;
    profile.name = id.isEmpty() ? DefaultProfile : id;
    profile.description = title;
    profile.address = address;
    profile.port = port;
    profile.login = login;
    profile.password = password;
    // An empty address means a direct-recorder profile, whatever port and login were passed.
    profile.serverManager = !address.isEmpty();
    return connect(profile);
}

bool QConnectionManager::connect(const QString &id, const QString &title)
{
    QConnectionAddress profile;
    profile.name = id.isEmpty() ? DefaultProfile : id;
    profile.description = title;
    return connect(profile);
}

bool QConnectionManager::disconnect()
{
    if (m_state == ConnectionState::Connected) {
        // A slot that calls disconnect again during this sequence matches neither branch and gets
        // false.
        m_state = ConnectionState::Disconnecting;
        emit connectionStateChanged(false);
        emit connectionStateChanged(ConnectionState::Disconnecting);
        m_newAddress = false;
        // Emitted before anything is closed and while m_current still names the profile, so slots
        // can tell which connection they are saving for.
        emit saveSettings();
        if (m_settings)
            m_settings->disconnected();
        if (m_coreConnection)
            m_coreConnection->disconnect();
        if (m_dvr)
            m_dvr->stop();
        if (m_current.serverManager && m_central)
            m_central->logout();
        // Cleared before the last signal, so its slots read an empty connection id.
        m_current = QConnectionAddress();
        setState(ConnectionState::Disconnected);
        return true;
    }
    if (m_state == ConnectionState::Connecting && m_current.serverManager && m_central) {
        // The login loop ends through the state handler; connect then fails.
        m_central->logout();
        // True here means that the logout was requested; the state changes later, when the waiting
        // connect fails.
        return true;
    }
    return false;
}

void QConnectionManager::onSysSleep()
{
    // Copied first, because disconnect resets m_current. The copy includes a password typed into
    // the form, so waking can log in without asking again.
    m_remembered = m_current;
    disconnect();
}

void QConnectionManager::onSysWake()
{
    connect(m_remembered);
}

void QConnectionManager::onCentralState(IfCentralServerState *state)
{
    if (!state)
        return;
    const int reported = state->state();
    emit connectionStateMessage(stateText(reported));

    // The code is copied from the connection, so lastErrorCode() still has it after the logout;
    // the next connect resets it to 0.
    if (m_central && m_central->state() == CentralServer::Error)
        m_lastError = m_central->errorCode();

    const auto isEnd = [](int s) {
        return s == CentralServer::Connected || s == CentralServer::Disconnected
               || s == CentralServer::Error;
    };
    // For example, a late Disconnected from the previous logout arrives while the connection is at
    // LoggingIn: the report is an end, the live state is not, and the loop goes on.
    if (m_state == ConnectionState::Connecting) {
        // A report still queued from an earlier attempt (its logout) must not
        // end this login: the connection itself has to be at an end too.
        if (isEnd(reported) && (!m_central || isEnd(m_central->state())))
            m_loginLoop.quit();
    } else if (m_state == ConnectionState::Connected && m_current.serverManager) {
        // A lost connection is reported to the operator while the state stays Connected; saving
        // and closing wait for a disconnect call.
        if (reported == CentralServer::Error || reported == CentralServer::Disconnected) {
            if (MessageCenterInterface *messages = m_app ? m_app->message() : nullptr)
                messages->show(tr("Central Server: %1").arg(centralErrorText()), ConnectionAction,
                               false);
        }
    }
}

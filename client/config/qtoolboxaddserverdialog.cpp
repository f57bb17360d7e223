/*
 * Adds a remote recorder through the connection manager object and stays open until that recorder
 * is connected. OK checks the input and sends the add command, which yields a server id; from then
 * on a repeating timer asks for the state of that id, one request at a time, and each answer
 * either updates the status line or accepts the dialog. Rejecting the dialog stops the polling and
 * removes the recorder again. The id is the shared state: while it is empty, the timer does
 * nothing.
 */
#include "client/config/qtoolboxaddserverdialog.h"

#include "client/app/qiconmanager.h"
#include "client/app/kivcore.h"
#include "client/app/qcmddialog.h"
#include "client/base/kivinterface.h"
#include "client/base/pluginmanagerinterface.h"
#include "client/base/servermanagerinterface.h"
#include "client/config/qformwidgets.h"
#include "core/app/ifapp.h"
#include "core/app/ifiomanager.h"
#include "core/app/ifobjectmanager.h"
#include "core/app/qcorecallback.h"
#include "core/objects/ifobjectproxy.h"
#include "messages/qtarnmessages.h"

#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QFrame>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpacerItem>

// The object that receives the add, remove and state commands of this dialog.
const QString QToolboxAddServerDialog::ConnectionManagerObject =
    QStringLiteral("object.TarnConnectionManager..kiv");

namespace {

// The state text of a connection that has logged in.
const QString ConnectedState = QStringLiteral("Connected");
constexpr int MaxCredentialLength = 32;
constexpr int MaxPort = 65535;

// The named object proxy, or null.
QIfPtr<IfObjectProxy> objectProxy(KivInterface *application, const QString &name)
{
    if (name.isEmpty())
        return {};
    return findObject<IfObjectProxy>(application, name);
}

// The recorder connection manager, when it is up.
QIfPtr<IfObjectProxy> connectionManagerProxy(KivInterface *application)
{
    // A manager that exists but is not connected counts as absent, so callers need just one null
    // test before they create a command.
    QIfPtr<IfObjectProxy> proxy =
        objectProxy(application, QToolboxAddServerDialog::ConnectionManagerObject);
    if (!proxy || !proxy->isConnected())
        return {};
    return proxy;
}

} // namespace

QToolboxAddServerDialog::QToolboxAddServerDialog(KivInterface *application, QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint),
      m_application(application),
      m_callbacks(std::make_unique<QCoreCallback>(application ? application->guiThread() : nullptr))
{
    buildForm();

    // Stays false when the plug-in is absent, is of another type or has an empty text; the warning
    // is then hidden.
    bool fixedConnection = false;
    PluginManagerInterface *plugins = application ? application->plugins() : nullptr;
    if (QObject *object = plugins ? plugins->object(QStringLiteral("ServerManager")) : nullptr) {
        if (auto *manager = qobject_cast<ServerManagerInterface *>(object))
            fixedConnection = !manager->text().isEmpty();
    }
    m_warning->setVisible(fixedConnection);

    connect(m_okButton, &QPushButton::clicked, this, &QToolboxAddServerDialog::onOkClicked);
    connect(m_cancelButton, &QPushButton::clicked, this, &QToolboxAddServerDialog::onCancelClicked);
    connect(&m_pollTimer, &QTimer::timeout, this, &QToolboxAddServerDialog::onTimer);
    // Started before there is anything to ask. The ticks return at once until onOkClicked() has
    // stored a server id.
    m_pollTimer.start(PollMs);
}

QToolboxAddServerDialog::~QToolboxAddServerDialog()
{
    // No answer may reach a dialog that is going away.
    m_callbacks.reset();
    // Cancelled only after the callbacks are gone, so that a command ending because of this call
    // finds no receiver. An added recorder is not removed here; that is done in reject().
    if (m_stateCommand)
        m_stateCommand->cancel();
}

void QToolboxAddServerDialog::buildForm()
{
    setObjectName(QStringLiteral("QToolboxAddServerDialog"));
    setWindowTitle(tr("Add remote server"));
    resize(400, 390);
    setWindowIcon(kivIcon(m_application, QStringLiteral("tarn")));

    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setSpacing(6);
    layout->setContentsMargins(25, 25, 25, 10);

    QLabel *heading = FormWidgets::label(this, "configLabel_5", tr("Enter remote server data "));
    QFont font = heading->font();
    font.setPointSize(12);
    heading->setFont(font);
    heading->setAlignment(Qt::AlignCenter);
    heading->setMargin(10);
    // Without this a label does not paint its own background, and the grey set below would not be
    // seen.
    heading->setAutoFillBackground(true);
    QPalette palette = heading->palette();
    const QColor white(255, 255, 255);
    const QColor grey(105, 105, 105);
    // Both groups get the same colours, so the heading does not change when the window loses the
    // focus.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::WindowText, white);
        palette.setColor(group, QPalette::Base, white);
        palette.setColor(group, QPalette::Window, grey);
    }
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(120, 120, 120));
    palette.setColor(QPalette::Disabled, QPalette::Base, grey);
    palette.setColor(QPalette::Disabled, QPalette::Window, grey);
    heading->setPalette(palette);
    layout->addWidget(heading);
    layout->addItem(new QSpacerItem(20, 20, QSizePolicy::Minimum, QSizePolicy::Fixed));

    auto *grid = new QGridLayout();
    grid->setObjectName(QStringLiteral("gridLayout"));
    // Sets both directions, so it has to precede the two calls below, which replace the 6 with 50
    // and 10.
    grid->setSpacing(6);
    grid->setHorizontalSpacing(50);
    grid->setVerticalSpacing(10);
    m_address = FormWidgets::lineEdit(this, "address");
    // A plain text field without a range, so onOkClicked() has to parse and check the number.
    m_port = FormWidgets::lineEdit(this, "port");
    m_port->setText(QStringLiteral("9000"));
    m_login = FormWidgets::lineEdit(this, "login");
    m_login->setMaxLength(MaxCredentialLength);
    m_password = FormWidgets::lineEdit(this, "password");
    m_password->setMaxLength(MaxCredentialLength);
    m_password->setEchoMode(QLineEdit::Password);
    grid->addWidget(FormWidgets::label(this, "label", tr("Network address :")), 2, 0);
    grid->addWidget(m_address, 2, 1);
    grid->addWidget(FormWidgets::label(this, "label_2", tr("Port:")), 3, 0);
    grid->addWidget(m_port, 3, 1);
    grid->addWidget(FormWidgets::label(this, "label_3", tr("Login :")), 4, 0);
    grid->addWidget(m_login, 4, 1);
    grid->addWidget(FormWidgets::label(this, "label_4", tr("Password :")), 5, 0);
    grid->addWidget(m_password, 5, 1);
    layout->addLayout(grid);
    layout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));

    m_warning = FormWidgets::label(
        this, "warning",
        tr("<p align=\"center\"><b>Warning !: </b>You are adding fixed connection !</p>"
           "<p align=\"center\">If you want to add this DVR to Central Event Server go to: </p>"
           "<p align=\"center\"><u>Application Settings | Central System | DVR List</u></p>"));
    m_warning->setTextFormat(Qt::RichText);
    m_warning->setFrameShape(QFrame::NoFrame);
    m_warning->setScaledContents(true);
    m_warning->setWordWrap(true);
    layout->addWidget(m_warning);
    layout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));

    // Doubles as the status line: it opens with this rich-text hint, and showStatus() later
    // replaces the text and switches the format.
    m_infoMessage = FormWidgets::label(
        this, "infoMessage",
        tr("<p align=\"center\">To edit existing servers go to: </p>"
           "<p align=\"center\"><u>Application settings | KIV | VideoServers</u></p>"));
    m_infoMessage->setTextFormat(Qt::RichText);
    m_infoMessage->setFrameShape(QFrame::NoFrame);
    m_infoMessage->setAlignment(Qt::AlignCenter);
    m_infoMessage->setWordWrap(true);
    layout->addWidget(m_infoMessage);

    auto *line = new QFrame(this);
    line->setObjectName(QStringLiteral("frame"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    layout->addWidget(line);

    auto *buttons = new QHBoxLayout();
    buttons->setObjectName(QStringLiteral("horizontalLayout"));
    buttons->setSpacing(6);
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_okButton = new QPushButton(tr("OK"), this);
    m_okButton->setObjectName(QStringLiteral("okButton"));
    m_cancelButton = new QPushButton(tr("Cancel"), this);
    m_cancelButton->setObjectName(QStringLiteral("cancelButton"));
    buttons->addWidget(m_okButton);
    buttons->addWidget(m_cancelButton);
    layout->addLayout(buttons);
}

// Replaces the opening hint for good, as nothing sets it or the rich-text format again.
void QToolboxAddServerDialog::showStatus(const QString &text)
{
    // Texts from the recorder and the operator are shown as they are, never
    // read as markup.
    m_infoMessage->setTextFormat(Qt::PlainText);
    m_infoMessage->setText(text);
}

void QToolboxAddServerDialog::onOkClicked()
{
    bool isNumber = false;
    // Base 10 only. "9000" gives 9000; "90a" and "0x50" leave isNumber false; "70000" parses but
    // fails the test against 65535.
    const int port = m_port->text().toInt(&isNumber, 10);
    // A port outside the TCP range could never connect: refused like 0.
    if (m_address->text().isEmpty() || m_login->text().isEmpty() || m_password->text().isEmpty()
        || !isNumber || port <= 0 || port > MaxPort) {
        QMessageBox::critical(this, tr("Error"), tr("Incorrect address, port, login or password !"),
                              QMessageBox::Ok);
        return;
    }
    const QString address = m_address->text();
    // m_serverId goes in and comes out. It is empty on the first OK; a second OK during the wait
    // sends the id of the recorder added before together with the new data.
    if (!addServer(m_application, this, address, port, m_login->text(), m_password->text(),
                   m_serverId)) {
        QMessageBox::critical(this, tr("Error"), tr("Adding new server failed !"), QMessageBox::Ok);
        // The base version is enough: addServer() has cleared the id, so there is no recorder for
        // the override to remove, and a further timer tick finds nothing to ask about.
        QDialog::reject();
        return;
    }
    showStatus(tr("Connecting to %1. Please wait ...").arg(address));
}

void QToolboxAddServerDialog::onCancelClicked()
{
    reject();
}

// The clean-up sits here rather than in onCancelClicked() because QDialog also calls reject() for
// the Escape key and when its window is closed.
void QToolboxAddServerDialog::reject()
{
    // Polling ends before the removal, so no new state request is sent for a recorder that is
    // about to go. If the removal fails, the id is kept, but the dialog closes all the same.
    m_pollTimer.stop();
    dropStateRequest();
    // A recorder added here and not connected yet goes again.
    if (!m_serverId.isEmpty() && removeServer(m_application, this, m_serverId))
        m_serverId.clear();
    QDialog::reject();
}

void QToolboxAddServerDialog::onTimer()
{
    // One question at a time; a slow answer is not asked again.
    if (m_serverId.isEmpty() || m_stateCommand || !m_callbacks->queue())
        return;
    // Null while the connection manager is down; the next tick simply tries again.
    QIfPtr<IfCmd> command = requestServerState(m_application, m_serverId);
    if (!command)
        return;
    // Stored before the callback is connected, because onStateAnswered() ignores an answer when
    // this member is null.
    m_stateCommand = command;
    m_callbacks->connect(command->notifier(), this, &QToolboxAddServerDialog::onStateAnswered, 0);
    // It may have finished before the callback was there.
    if (command->isFinished())
        onStateAnswered(0);
}

// Takes the result from the stored command and ignores the argument, which is why onTimer() can
// call it directly with 0.
void QToolboxAddServerDialog::onStateAnswered(int)
{
    if (!m_stateCommand || !m_stateCommand->isFinished())
        return;
    // This second reference keeps the command and its response alive after dropStateRequest()
    // clears the member. Dropping it before the checks leaves the timer free to ask again on
    // whichever path the method returns.
    const QIfPtr<IfCmd> command = m_stateCommand;
    dropStateRequest();
    if (!command->isSucceeded() || m_serverId.isEmpty())
        return; // the status line keeps its last text
    const auto *answer = static_cast<const QTarnGetServerStateResponse *>(command->response());
    // Logged in, and its objects are there: done. A refused login leaves the
    // device object attached, so its presence alone proves nothing.
    const QIfPtr<IfObjectProxy> device = objectProxy(m_application, m_serverId);
    if (answer->state == ConnectedState && device && device->isConnected()) {
        showStatus(tr("Connected !"));
        // accept() does not pass through reject(), so the recorder stays in the connection
        // manager.
        m_pollTimer.stop();
        accept();
        return;
    }
    // Not connected yet, or refused: the recorder's own state text is shown and the timer goes on
    // asking.
    showStatus(answer->state);
}

void QToolboxAddServerDialog::dropStateRequest()
{
    if (!m_stateCommand)
        return;
    // Disconnected before the cancel, so that a command ending because of it does not call back
    // into the dialog. Clearing the member afterwards allows the next request.
    if (m_callbacks)
        m_callbacks->disconnect(m_stateCommand->notifier());
    m_stateCommand->cancel();
    m_stateCommand.clear();
}

// Sends the add command and waits for its result. serverId is both input and output: it goes into
// the request, takes the id from the answer on success and is emptied on every failure, so a
// non-empty id afterwards means that the add succeeded.
bool QToolboxAddServerDialog::addServer(KivInterface *application, QWidget *parent,
                                        const QString &address, int port, const QString &login,
                                        const QString &password, QString &serverId)
{
    const QIfPtr<IfObjectProxy> manager = connectionManagerProxy(application);
    const QIfPtr<IfTarnSetServer> command =
        manager ? createItem<IfTarnSetServer>(application) : QIfPtr<IfTarnSetServer>();
    if (!command) {
        serverId.clear();
        return false;
    }
    auto *request = static_cast<QTarnSetServerRequest *>(command->request());
    // The request must be complete before sendCommand() hands the command to the manager.
    request->id = serverId;
    request->server = QTarnServer{address, port, login, password};
    manager->sendCommand(command.get());
    // No log: the request carries the password.
    if (!QCmdDialog::runCommand(command.get(), parent, nullptr, QCmdDialog::DefaultMessage)) {
        serverId.clear();
        return false;
    }
    // The response is read only after runCommand() has reported success.
    serverId = static_cast<const QTarnSetServerResponse *>(command->response())->serverId;
    return true;
}

// False means that the manager or the command was not available, or that the command failed;
// reject() then keeps its id.
bool QToolboxAddServerDialog::removeServer(KivInterface *application, QWidget *parent,
                                           const QString &serverId)
{
    const QIfPtr<IfObjectProxy> manager = connectionManagerProxy(application);
    const QIfPtr<IfTarnDelServer> command =
        manager ? createItem<IfTarnDelServer>(application) : QIfPtr<IfTarnDelServer>();
    if (!command)
        return false;
    static_cast<QTarnDelServerRequest *>(command->request())->serverId = serverId;
    manager->sendCommand(command.get());
    return QCmdDialog::runCommand(command.get(), parent, nullptr, QCmdDialog::DefaultMessage);
}

// Unlike the add and remove commands, this one is not run to its end here. It is sent and returned
// at once, so the window stays usable while onTimer() waits for the answer through a callback.
QIfPtr<IfCmd> QToolboxAddServerDialog::requestServerState(KivInterface *application,
                                                          const QString &serverId)
{
    const QIfPtr<IfObjectProxy> manager = connectionManagerProxy(application);
    const QIfPtr<IfTarnGetServerState> command =
        manager ? createItem<IfTarnGetServerState>(application) : QIfPtr<IfTarnGetServerState>();
    if (!command)
        return {};
    static_cast<QTarnGetServerStateRequest *>(command->request())->id = serverId;
    manager->sendCommand(command.get());
    // Hands the command out through its general interface, which is all the caller needs to watch,
    // cancel and read it.
    return QIfPtr<IfCmd>::query(command.get());
}

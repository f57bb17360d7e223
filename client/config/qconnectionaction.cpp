/*
 * Turns one action into a switch between connecting and disconnecting. The constructor ties the
 * trigger to connectToServer() and the manager's state signal to connectionStateChanged(), which
 * picks the text and icon. Both methods ask the manager for its state when they run and keep no
 * copy, so a click acts on the connection as it is then, whatever the text says.
 */
#include "client/config/qconnectionaction.h"

#include "client/app/qconnectionmanager.h"
#include "client/base/iconmanagerinterface.h"
#include "client/base/kivinterface.h"

#include <QtWidgets/QMessageBox>

const QString QConnectionAction::DefaultProfile = QStringLiteral("connection1");

QConnectionAction::QConnectionAction(KivInterface *application, const QString &,
                                     const QContextData &, QObject *parent)
    : QAction(parent), m_application(application)
{
    // Queued: the question box must not open inside the triggering event.
    connect(this, &QAction::triggered, this, &QConnectionAction::connectToServer,
            Qt::QueuedConnection);
    // The state signal belongs to QConnectionManager, so the cast is needed to connect it; a null
    // manager casts to null and is skipped.
    if (auto *manager = application ? dynamic_cast<QConnectionManager *>(application->connection())
                                    : nullptr)
        connect(manager, qOverload<bool>(&QConnectionManager::connectionStateChanged), this,
                &QConnectionAction::connectionStateChanged);
    // Sets the first text and icon, which would otherwise stay unset until the state changes.
    connectionStateChanged();
}

void QConnectionAction::connectionStateChanged()
{
    ConnectionManagerInterface *connection = m_application ? m_application->connection() : nullptr;
    const bool connected = connection && connection->isConnected();
    if (IconManagerInterface *icons = m_application ? m_application->icons() : nullptr)
        setIcon(icons->icon(connected ? QStringLiteral("disconnect") : QStringLiteral("connect"),
                            IconManagerInterface::Plain));
    setText(connected ? tr("Disconnect") : tr("Connect"));
}

void QConnectionAction::connectToServer()
{
    ConnectionManagerInterface *connection = m_application ? m_application->connection() : nullptr;
    if (!connection)
        return;
    if (connection->isConnected()) {
        QMessageBox box(QMessageBox::Question, tr("KIV"), tr("Are you sure you want do disconnect?"),
                        QMessageBox::Ok | QMessageBox::Cancel);
        // The box has no parent window, so this flag is what keeps it above the others.
        box.setWindowFlags(box.windowFlags() | Qt::WindowStaysOnTopHint);
        if (box.exec() != QMessageBox::Ok)
            return;
        // Disconnecting replaces the screen that holds this action: it runs
        // after this slot has returned.
        if (auto *manager = dynamic_cast<QConnectionManager *>(connection))
            QMetaObject::invokeMethod(manager, &QConnectionManager::disconnect, Qt::QueuedConnection);
        else
            connection->disconnect();
        return;
    }
    // Only the profile name is filled in; the other fields keep their defaults.
    QConnectionAddress address;
    address.name = DefaultProfile;
    if (auto *manager = dynamic_cast<QConnectionManager *>(connection))
        manager->connect(address);
}

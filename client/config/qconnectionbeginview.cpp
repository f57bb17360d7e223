/*
 * Gives the progress screen its first text and routes each state message of the connection manager
 * to the inherited onAction(). The signal exists only on QConnectionManager, so with no such
 * manager behind the application nothing is connected.
 */
#include "client/config/qconnectionbeginview.h"

#include "client/app/qconnectionmanager.h"
#include "client/base/kivinterface.h"

QConnectionBeginView::QConnectionBeginView(KivInterface *application, const QString &id,
                                           LocalSettingsInterface *localSettings,
                                           GlobalSettingsInterface *globalSettings,
                                           const QContextData &contextData, QWidget *parent)
    : QConnectionProgressView(application, id, localSettings, globalSettings, contextData, parent,
                              tr("Connecting ..."))
{
    if (auto *manager = application ? dynamic_cast<QConnectionManager *>(application->connection())
                                    : nullptr)
        connect(manager, &QConnectionManager::connectionStateMessage, this,
                &QConnectionBeginView::onAction);
}

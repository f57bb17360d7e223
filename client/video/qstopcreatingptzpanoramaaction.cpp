/*
 * Builds the menu action that sends a stop command for a running panorama through the proxy found
 * in the constructor.
 */
#include "client/video/qstopcreatingptzpanoramaaction.h"

#include "client/app/kivcore.h"
#include "client/base/kivinterface.h"
#include "core/messaging/ifmsg.h"
#include "messages/qtarnmessages.h"

QStopCreatingPtzPanoramaAction::QStopCreatingPtzPanoramaAction(KivInterface *app,
                                                               const QString &object,
                                                               QObject *parent)
    : QAction(parent), m_app(app)
{
    setText(tr("Stop creating PTZ panorama"));
    m_proxy = findObject<IfObjectProxy>(app, object);
    // Without a proxy the entry still exists, but triggering it is connected to nothing.
    if (m_proxy)
        connect(this, &QAction::triggered, this,
                &QStopCreatingPtzPanoramaAction::stpCreatingPanorama);
}

QStopCreatingPtzPanoramaAction::~QStopCreatingPtzPanoramaAction() = default;

void QStopCreatingPtzPanoramaAction::stpCreatingPanorama()
{
    if (!m_proxy || !m_proxy->isConnected())
        return;
    // When no message can be created, nothing is sent and the caller is not told.
    if (const auto message = createItem(m_app, IfTarnStopCreatingPtzPanoramaMsg::IID))
        m_proxy->sendCommand(message);
}

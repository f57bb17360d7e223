/*
 * Builds the menu action that zooms the current camera out and then sends a panorama creation
 * command through the proxy found in the constructor.
 */
#include "client/video/qcreateptzpanoramaaction.h"

#include "client/app/kivcore.h"
#include "client/base/kivinterface.h"
#include "client/base/ptzmanagerinterface.h"
#include "core/messaging/ifmsg.h"
#include "messages/qtarnmessages.h"

QCreatePtzPanoramaAction::QCreatePtzPanoramaAction(KivInterface *app, const QString &object,
                                                   QObject *parent)
    : QAction(parent), m_app(app), m_proxy(findObject<IfObjectProxy>(app, object))
{
    setText(tr("Create PTZ panorama"));
    if (m_proxy)
        connect(this, &QAction::triggered, this, &QCreatePtzPanoramaAction::createPanorama);
}

QCreatePtzPanoramaAction::~QCreatePtzPanoramaAction() = default;

void QCreatePtzPanoramaAction::createPanorama()
{
    // Tested at each trigger, because the connection can come and go after the constructor found
    // the object.
    if (!m_proxy || !m_proxy->isConnected())
        return;
    // The panorama is taken at the widest view.
    if (PTZManagerInterface *ptz = m_app->ptz())
        ptz->setDomeZoom(-1000);
    const auto message = createItem(m_app, IfTarnCreatePtzPanoramaMsg::IID);
    if (!message)
        return;
    m_proxy->sendCommand(message);
    // Reached only once the command went to the proxy; the early returns emit nothing.
    emit panoramaCreationStarted();
}

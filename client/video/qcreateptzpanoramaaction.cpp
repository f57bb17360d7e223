#include "client/video/qcreateptzpanoramaaction.h"

#include "client/base/kivinterface.h"
#include "client/base/ptzmanagerinterface.h"
#include "core/app/ifapp.h"
#include "core/app/ifiomanager.h"
#include "core/app/ifobjectmanager.h"
#include "core/messaging/ifmsg.h"
#include "messages/qtarnmessages.h"

namespace {

// The camera's object, or null.
QIfPtr<IfObjectProxy> findProxy(KivInterface *app, const QString &object)
{
    IfApp *core = app ? app->core() : nullptr;
    IfObjectManager *objects = core ? core->objectManager() : nullptr;
    void *out = nullptr;
    if (!objects || !objects->queryObject(object, IfObjectProxy::IID, &out))
        return {};
    return QIfPtr<IfObjectProxy>::adopt(static_cast<IfObjectProxy *>(out));
}

} // namespace

QCreatePtzPanoramaAction::QCreatePtzPanoramaAction(KivInterface *app, const QString &object,
                                                   QObject *parent)
    : QAction(parent), m_app(app), m_proxy(findProxy(app, object))
{
    setText(tr("Create PTZ panorama"));
    if (m_proxy)
        connect(this, &QAction::triggered, this, &QCreatePtzPanoramaAction::createPanorama);
}

QCreatePtzPanoramaAction::~QCreatePtzPanoramaAction() = default;

void QCreatePtzPanoramaAction::createPanorama()
{
    if (!m_proxy || !m_proxy->isConnected())
        return;
    // The panorama is taken at the widest view.
    if (PTZManagerInterface *ptz = m_app->ptz())
        ptz->setDomeZoom(-1000);
    IfApp *core = m_app->core();
    IfIoManager *io = core ? core->ioManager() : nullptr;
    IfMsgBase *created = nullptr;
    if (!io || !io->create(IfTarnCreatePtzPanoramaMsg::IID, &created))
        return;
    const auto message = QIfPtr<IfMsgBase>::adopt(created);
    m_proxy->sendCommand(message);
    emit panoramaCreationStarted();
}

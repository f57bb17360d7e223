#include "client/video/qstopcreatingptzpanoramaaction.h"

#include "client/base/kivinterface.h"
#include "core/app/ifapp.h"
#include "core/app/ifiomanager.h"
#include "core/app/ifobjectmanager.h"
#include "core/messaging/ifmsg.h"
#include "messages/qtarnmessages.h"

QStopCreatingPtzPanoramaAction::QStopCreatingPtzPanoramaAction(KivInterface *app,
                                                               const QString &object,
                                                               QObject *parent)
    : QAction(parent), m_app(app)
{
    setText(tr("Stop creating PTZ panorama"));
    IfApp *core = app ? app->core() : nullptr;
    IfObjectManager *objects = core ? core->objectManager() : nullptr;
    void *out = nullptr;
    if (objects && objects->queryObject(object, IfObjectProxy::IID, &out))
        m_proxy = QIfPtr<IfObjectProxy>::adopt(static_cast<IfObjectProxy *>(out));
    if (m_proxy)
        connect(this, &QAction::triggered, this,
                &QStopCreatingPtzPanoramaAction::stpCreatingPanorama);
}

QStopCreatingPtzPanoramaAction::~QStopCreatingPtzPanoramaAction() = default;

void QStopCreatingPtzPanoramaAction::stpCreatingPanorama()
{
    if (!m_proxy || !m_proxy->isConnected())
        return;
    IfApp *core = m_app->core();
    IfIoManager *io = core ? core->ioManager() : nullptr;
    IfMsgBase *created = nullptr;
    if (!io || !io->create(IfTarnStopCreatingPtzPanoramaMsg::IID, &created))
        return;
    const auto message = QIfPtr<IfMsgBase>::adopt(created);
    m_proxy->sendCommand(message);
}

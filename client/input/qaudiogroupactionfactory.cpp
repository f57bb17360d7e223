/*
 * Builds one folder item in the caller's menu document and has the device manager put the audio
 * objects below it. QDeviceObjectNames then works on the filled item, so the fill has to come
 * first.
 */
#include "client/input/qaudiogroupactionfactory.h"

#include "client/app/kivcore.h"
#include "client/base/kivinterface.h"
#include "client/views/qdeviceobjectnames.h"
#include "core/app/ifapp.h"
#include "core/objects/ifdevicemanager.h"

#include <QtXml/QDomDocument>

void QAudioGroupActionFactory::appendItems(QDomNode node)
{
    QDomElement item = node.ownerDocument().createElement(QStringLiteral("item"));
    item.setAttribute(QStringLiteral("text"), QObject::tr("Audio channels"));
    item.setAttribute(QStringLiteral("object"), QStringLiteral("audioGroup"));
    item.setAttribute(QStringLiteral("icon"), QStringLiteral("folder"));
    // Without a device manager the folder is still appended, only empty.
    if (IfDeviceManager *devices = deviceManager(application())) {
        devices->fillObjectMenu(QString(), QStringLiteral("audio"), item, 3);
        QDeviceObjectNames::nameObjects(devices, item);
    }
    node.appendChild(item);
}

/*
 * Gathers what scheduler items need from the application: menu listings as XML text, new messages
 * made by interface id, and the sending of a PTZ preset recall.
 */
#include "core/scheduler/qscheduleritemutils.h"

#include "core/app/ifiomanager.h"
#include "core/messaging/ifmsg.h"
#include "core/messaging/qgeneralmessages.h"
#include "core/objects/ifdevicemanager.h"
#include "core/objects/ifvideochannel.h"

#include <QtCore/QIODevice>
#include <QtCore/QObject>
#include <QtCore/QTextStream>
#include <QtXml/QDomDocument>

namespace {
enum class Listing { Objects, Devices };

QString menuXml(IfApp *app, Listing listing, const QString &argument)
{
    QDomDocument document;
    QDomElement root = document.createElement(QStringLiteral("item"));
    if (IfDeviceManager *devices = app ? app->deviceManager() : nullptr) {
        if (listing == Listing::Objects)
            devices->fillObjectMenu(QString(), argument, root, 3);
        else
            devices->fillDeviceMenu(argument, root, false);
    }
    QString text;
    QTextStream stream(&text, QIODevice::WriteOnly);
    // The root was never appended to the document; saving it directly writes just this element and
    // its children, with no XML declaration before it.
    root.save(stream, 0);
    stream.flush();
    return text;
}
} // namespace

QString QSchedulerItemUtils::notConfiguredText()
{
    return QObject::tr("(item not configured)");
}

QString QSchedulerItemUtils::objectsXml(IfApp *app, const QString &typeId)
{
    return menuXml(app, Listing::Objects, typeId);
}

QString QSchedulerItemUtils::devicesXml(IfApp *app, const QString &prefix)
{
    return menuXml(app, Listing::Devices, prefix);
}

QIfPtr<IfMsgBase> QSchedulerItemUtils::createItem(IfApp *app, const GUID &iid)
{
    QIfPtr<IfMsgBase> item;
    // Cleared on failure, so callers can test the result alone, whatever create left in the
    // pointer.
    if (app && app->ioManager() && !app->ioManager()->create(iid, item.put()))
        item.clear();
    return item;
}

void QSchedulerItemUtils::sendPresetRecall(IfApp *app, IfVideoChannel *channel, int preset)
{
    if (!channel)
        return;
    const QIfPtr<IfMsgBase> item = createItem(app, IfPtzPresetRecallMsg::IID);
    const QIfPtr<IfPtzPresetRecallMsg> message = QIfPtr<IfPtzPresetRecallMsg>::query(item);
    auto *data = message ? static_cast<QPtzPresetRecall *>(message->data()) : nullptr;
    // One test covers both a message that does not answer its interface and one without a data
    // record; nothing is sent in either case.
    if (!data)
        return;
    data->position = preset;
    channel->sendCommand(message);
}

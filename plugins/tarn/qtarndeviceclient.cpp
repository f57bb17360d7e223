#include "plugins/tarn/qtarndeviceclient.h"

#include "core/app/ifapp.h"
#include "core/app/ifapplog.h"
#include "core/app/ifobjectmanager.h"
#include "core/messaging/qcmdservermessages.h"
#include "core/objects/ifdevicemanager.h"
#include "core/objects/qdeviceinfo.h"
#include "core/objects/qobjectproxyobserver.h"
#include "plugins/tarn/qtarndeviceclientobserver.h"

#include <utility>

namespace {
bool isServedType(const QString &name)
{
    for (const QLatin1StringView prefix :
         {QLatin1StringView("video."), QLatin1StringView("audio."), QLatin1StringView("input."),
          QLatin1StringView("output.")}) {
        if (name.startsWith(prefix))
            return true;
    }
    return false;
}
} // namespace

QTarnDeviceClient::QTarnDeviceClient(IfApp *app, IfDeviceInfo *deviceInfo,
                                     const QString &recorderDeviceName,
                                     QTarnDeviceClientObserver *observer,
                                     IfTaskScheduler *scheduler)
    : m_app(app), m_scheduler(scheduler), m_recorderDeviceName(recorderDeviceName),
      m_deviceInfo(deviceInfo), m_observer(observer)
{ }

QTarnDeviceClient::~QTarnDeviceClient()
{
    clear();
}

void QTarnDeviceClient::deliver(const QString &objectName, IfMsg *message)
{
    if (!message)
        return;
    if (objectName.isEmpty()) {
        const auto schema = QIfPtr<IfNetSchemaMsg>::query(message);
        if (schema)
            rebuild(static_cast<const QNetSchemaData *>(schema->data())->schema);
        return;
    }
    if (QObjectProxyObserver *observer = m_observers.value(objectName))
        observer->notifyClients(message);
}

void QTarnDeviceClient::clear()
{
    // Taken out of the tables first: detaching cancels queued commands, whose
    // notifiers may run arbitrary code.
    const QHash<QString, QObjectProxyObserver *> observers = std::exchange(m_observers, {});
    m_names.clear();
    for (QObjectProxyObserver *observer : observers)
        delete observer;
}

void QTarnDeviceClient::rebuild(const QString &schema)
{
    if (schema.isEmpty() || !m_deviceInfo) {
        clear();
        return;
    }
    // Not well-formed, or more than any real recorder describes: refused in
    // one pass over the text, before a key, an observer or a view entry is
    // made of it (loadXml empties the description even when it refuses).
    if (!QDeviceInfo::isAcceptableDescription(schema, MaxDescribedObjects)) {
        logRefused();
        return;
    }
    clear();
    if (!m_deviceInfo->loadXml(schema)) {
        logRefused();
        return;
    }
    QStringList names = m_deviceInfo->itemKeys();
    names.removeDuplicates();
    for (const QString &name : std::as_const(names)) {
        if (isServedType(name))
            addObject(name);
    }
}

void QTarnDeviceClient::logRefused()
{
    if (IfAppLog *log = m_app ? m_app->log() : nullptr)
        log->write(QStringLiteral("Device description refused"),
                   QStringLiteral("tarn device client"), m_deviceInfo->name());
}

bool QTarnDeviceClient::addObject(const QString &localName)
{
    IfDeviceManager *devices = m_app ? m_app->deviceManager() : nullptr;
    if (!devices)
        return false;
    const QString remoteName = devices->replaceKeyDevice(localName, m_recorderDeviceName);
    // A name that is no key has no name on the recorder: an observer for it
    // could pass nothing on and would leave its commands pending for ever.
    // Unserved, the object answers its senders at once (code 10).
    if (remoteName.isEmpty() || m_observers.contains(remoteName))
        return false;

    const int datum = ++m_counter;
    auto *observer = new QObjectProxyObserver(m_scheduler, QString(), datum);
    observer->addHandler<IfMsgBase>(this, &QTarnDeviceClient::onClientMessage);
    observer->addHandler<IfCmdBase>(this, &QTarnDeviceClient::onClientCommand);
    // Stays unattached when the object already has a provider.
    observer->attach(m_app->objectManager(), localName);
    m_observers.insert(remoteName, observer);
    m_names.insert(datum, remoteName);
    return true;
}

void QTarnDeviceClient::onClientCommand(int datum, IfCmdBase *command)
{
    const QString name = m_names.value(datum);
    if (!command)
        return;
    if (name.isEmpty() || !m_observer) {
        // Nobody could ever answer it.
        command->cancel();
        return;
    }
    m_observer->onClientCommand(this, name, command);
}

void QTarnDeviceClient::onClientMessage(int datum, IfMsgBase *message)
{
    const QString name = m_names.value(datum);
    if (!message || name.isEmpty() || !m_observer)
        return;
    m_observer->onClientMessage(this, name, message);
}

int QTarnDeviceClient::datumOf(const QString &objectName) const
{
    return m_names.key(objectName, 0);
}

bool QTarnDeviceClient::isAttached(const QString &objectName) const
{
    const QObjectProxyObserver *observer = m_observers.value(objectName);
    return observer && observer->isAttached();
}

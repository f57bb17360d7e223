/*
 * Keeps a registry of device descriptions by name and serves titles, object names, menu elements,
 * key texts and descriptions cut down to a caller's rights. deviceInfo registers a name on first
 * use; removeDevice takes it out again and reports that through the shared notifier. Device names,
 * titles and menus cover only connected devices. The per-device menus share fillDevices and differ
 * in the callback that completes each item. Work on bare XML text goes through an unregistered
 * scratch description, so it needs no manager lock and notifies nobody.
 */
#include "core/objects/qdevicemanager.h"

#include <QtXml/QDomDocument>

namespace {
// `text` read as a key of type Key, written back with `device` as its device;
// empty for a text that is no such key or an empty device.
template<class Key> QString replacedDevice(const QString &text, const QString &device)
{
    // With QDeviceItemKey, "cam..old" and device "new" give "cam..new".
    Key key(text);
    if (!key.isValid() || device.isEmpty())
        return QString();
    key.device = device;
    return key.toString();
}
} // namespace

QDeviceManager::QDeviceManager(IfTaskScheduler *scheduler, qint64 notifyDelayMs)
    : m_scheduler(scheduler), m_notifyDelayMs(notifyDelayMs),
      m_deviceNotify(std::make_shared<QNotify>())
{ }

QDeviceManager::~QDeviceManager() = default;

QIfPtr<QDeviceInfo> QDeviceManager::makeScratch(const QString &name) const
{
    return QIfPtr<QDeviceInfo>(new QDeviceInfo(nullptr, name, {}, m_notifyDelayMs));
}

QDomElement QDeviceManager::makeDeviceItem(QDomDocument &document, QDeviceInfo *info)
{
    QDomElement item = document.createElement(QStringLiteral("item"));
    item.setAttribute(QStringLiteral("text"), info->title());
    item.setAttribute(QStringLiteral("icon"), info->id());
    return item;
}

QDeviceInfo *QDeviceManager::connectedDevice(const QString &name) const
{
    // The pointer is borrowed from the registry's reference, so a caller must finish with it
    // before it releases the lock, or take a reference of its own.
    const auto it = m_devices.constFind(name);
    return it != m_devices.cend() && it.value()->isConnected() ? it.value().get() : nullptr;
}

bool QDeviceManager::fillDevices(const QString &prefix, QDomElement &parent, const FillItem &fill)
{
    if (parent.isNull())
        return false;
    // Held while `fill` runs: a callback must not call a manager method that takes this lock,
    // because QMutex is not recursive.
    QMutexLocker locker(&m_lock);
    QDomDocument document = parent.ownerDocument();
    const Registry devices = m_devices;
    for (auto it = devices.cbegin(); it != devices.cend(); ++it) {
        QDeviceInfo *info = it.value().get();
        // An empty prefix matches every name.
        if (!info->isConnected() || !it.key().startsWith(prefix))
            continue;
        QDomElement item = makeDeviceItem(document, info);
        if (fill(it.key(), info, item))
            parent.appendChild(item);
    }
    return true;
}

QStringList QDeviceManager::deviceNames()
{
    QMutexLocker locker(&m_lock);
    QStringList names;
    for (auto it = m_devices.cbegin(); it != m_devices.cend(); ++it) {
        if (it.value()->isConnected())
            names.append(it.key());
    }
    return names;
}

bool QDeviceManager::createDeviceInfo(const QString &name, IfDeviceInfo **out)
{
    if (!out)
        return false;
    // The description is not registered: two calls with one name give two independent objects, and
    // without the manager's notifier neither reports to deviceNotify.
    auto *info = new QDeviceInfo(m_scheduler, name, {}, m_notifyDelayMs);
    // The count starts at 0, so this gives the caller the one reference, which it must release.
    info->addRef();
    *out = info;
    return true;
}

bool QDeviceManager::deviceInfo(const QString &name, IfDeviceInfo **out)
{
    if (name.isEmpty()) {
        if (out)
            *out = nullptr;
        return false;
    }
    QMutexLocker locker(&m_lock);
    auto it = m_devices.find(name);
    if (it == m_devices.end()) {
        // A new entry starts unconnected, so deviceNames and the menus pass over it until
        // setConnected(true).
        it = m_devices.insert(name,
                              QIfPtr<QDeviceInfo>(new QDeviceInfo(m_scheduler, name, m_deviceNotify,
                                                                  m_notifyDelayMs)));
    }
    if (!out)
        return false;
    QDeviceInfo *info = it.value().get();
    // Taken under the lock, so removeDevice cannot drop the registry's reference between the
    // lookup and this call.
    info->addRef();
    *out = info;
    return true;
}

void QDeviceManager::removeDevice(const QString &name)
{
    QMutexLocker locker(&m_lock);
    // For an unknown name take gives a null pointer; the scratch description then stands in, so
    // listeners still receive an object that carries the name.
    QIfPtr<QDeviceInfo> info = m_devices.take(name);
    if (!info)
        info = makeScratch(name);
    // The entry has already left the registry here, while `info` keeps the description alive for
    // the length of the call.
    m_deviceNotify->notify(static_cast<IfDeviceInfo *>(info.get()), DeviceRemoved);
    locker.unlock();
    // The last reference may go here; the description needs no manager lock.
    info.clear();
}

bool QDeviceManager::isConnected(const QString &name)
{
    QMutexLocker locker(&m_lock);
    return connectedDevice(name) != nullptr;
}

bool QDeviceManager::fillDeviceMenu(const QString &prefix, QDomElement parent, bool)
{
    // QDomElement is a handle to a shared node, so items appended to this by-value parent appear
    // in the caller's document.
    return fillDevices(prefix, parent, [](const QString &name, QDeviceInfo *, QDomElement &item) {
        item.setAttribute(QStringLiteral("object"), name);
        return true;
    });
}

bool QDeviceManager::fillTypeMenu(const QString &devicePrefix, const QString &typePrefix,
                                  QDomElement parent, bool includeConfig, int maskWhich, int player)
{
    return fillDevices(
        devicePrefix, parent, [&](const QString &, QDeviceInfo *info, QDomElement &item) {
            // A device stays in the menu even when no type matches, unlike in fillObjectMenu.
            info->fillMenu(typePrefix, item, includeConfig, maskWhich, player, true, QString());
            return true;
        });
}

bool QDeviceManager::fillObjectMenu(const QString &devicePrefix, const QString &typeId,
                                    QDomElement parent, int maskWhich)
{
    // A device with none of the objects is left out.
    return fillDevices(devicePrefix, parent,
                       [&](const QString &, QDeviceInfo *info, QDomElement &item) {
                           info->fillObjects(typeId, item, maskWhich, QString());
                           return item.hasChildNodes();
                       });
}

bool QDeviceManager::fillMenuFromXml(const QString &xml, QDomElement parent)
{
    const QIfPtr<QDeviceInfo> info = makeScratch(QString());
    // A text that does not load leaves `parent` untouched.
    if (!info->loadXml(xml))
        return false;
    // The entries go straight under `parent`, with no device item in between.
    info->fillMenu(QString(), parent, false, 3, -1, true, QString());
    return true;
}

QString QDeviceManager::deviceTitle(const QString &name)
{
    QMutexLocker locker(&m_lock);
    QDeviceInfo *info = connectedDevice(name);
    // A registered but disconnected device also gives an empty title, whatever its description
    // holds.
    return info ? info->title() : QString();
}

QString QDeviceManager::objectName(const QString &device, const QString &typeId, int index)
{
    QMutexLocker locker(&m_lock);
    QDeviceInfo *info = connectedDevice(device);
    return info ? info->objectName(typeId, index) : QString();
}

bool QDeviceManager::isObjectKey(const QString &text)
{
    return QObjectKey(text).isValid();
}

bool QDeviceManager::isDeviceItemKey(const QString &text)
{
    return QDeviceItemKey(text).isValid();
}

QObjectKey QDeviceManager::parseObjectKey(const QString &text)
{
    return QObjectKey(text);
}

QString QDeviceManager::formatObjectKey(const QObjectKey &key)
{
    return key.toString();
}

QDeviceItemKey QDeviceManager::parseDeviceItemKey(const QString &text)
{
    return QDeviceItemKey(text);
}

QString QDeviceManager::formatDeviceItemKey(const QDeviceItemKey &key)
{
    return key.toString();
}

QString QDeviceManager::replaceObjectKeyDevice(const QString &text, const QString &device)
{
    return replacedDevice<QObjectKey>(text, device);
}

QString QDeviceManager::replaceDeviceItemKeyDevice(const QString &text, const QString &device)
{
    return replacedDevice<QDeviceItemKey>(text, device);
}

QString QDeviceManager::replaceKeyDevice(const QString &text, const QString &device)
{
    // Object keys are tried first, so a text that reads as both kinds is treated as an object key.
    if (isObjectKey(text))
        return replaceObjectKeyDevice(text, device);
    if (isDeviceItemKey(text))
        return replaceDeviceItemKeyDevice(text, device);
    return QString();
}

QString QDeviceManager::restrictDescription(const QString &device, const QString &xml,
                                            IfDeviceRightsSource *rights)
{
    // Without a source of rights the text goes back as it came, not even parsed.
    if (!rights)
        return xml;

    const QIfPtr<QDeviceInfo> info = makeScratch(device);
    // A text that does not load leaves an empty description, which is what
    // the caller then gets.
    info->loadXml(xml);

    // Without rights for the device nothing of it is allowed.
    QIfPtr<IfDeviceRights> granted;
    // Clearing the pointer makes a failed lookup the same as no rights: `allowed` then refuses
    // every index and all masks come out empty of set bits.
    if (!rights->deviceRights(device, granted.put()))
        granted.clear();
    // Unrestricted rights spare names, properties and views below, but the masks are still checked
    // object by object.
    const bool unrestricted = granted && granted->isUnrestricted();
    const auto allowed = [&](const QString &typeId, int index) {
        return granted && granted->isObjectAllowed(typeId, index);
    };
    // Keeps the size and clears what is not allowed: bits 1011 with only indexes 0 and 3 allowed
    // become 1001. Rights are asked only for bits that are set.
    const auto restrict = [&](const QBitArray &bits, const QString &typeId) {
        QBitArray kept(bits.size());
        for (qsizetype i = 0; i < bits.size(); ++i)
            kept.setBit(i, bits.testBit(i) && allowed(typeId, int(i)));
        return kept;
    };

    QSet<QString> allowedProperties;
    if (granted && !unrestricted) {
        const QStringList names = granted->allowedProperties();
        allowedProperties = QSet<QString>(names.begin(), names.end());
    }

    if (!unrestricted)
        info->clearConfigViews();

    const QStringList typeIds = info->typeIds();
    for (const QString &typeId : typeIds) {
        // Live and archive access are separate rights: "video" is asked for the live mask and
        // "video.arch" for both archive masks, so an object may keep one and lose the other.
        const QString archiveId = typeId + QStringLiteral(".arch");
        // Which 1 reads the live mask and 2 an archive mask, where player 1 has a mask of its own
        // and -1 reads the one shared by the other players.
        const QBitArray live = restrict(info->mask(typeId, 1, -1), typeId);
        const QBitArray archive = restrict(info->mask(typeId, 2, -1), archiveId);
        // Archive player 1 is an archive like any other: the same right applies.
        const QBitArray archive2 = restrict(info->mask(typeId, 2, 1), archiveId);
        info->setTypeMask(typeId, live, 1, -1);
        info->setTypeMask(typeId, archive, 2, -1);
        info->setTypeMask(typeId, archive2, 2, 1);
        if (unrestricted)
            continue;

        // An object counts as visible when at least one mask keeps it. QBitArray grows to the
        // longer operand: live 100 and archive 0100 give 1100, so indexes 0 and 1 keep their names
        // and 2 and 3 lose them.
        QBitArray visible = live;
        visible |= archive;
        visible |= archive2;
        for (qsizetype i = 0; i < visible.size(); ++i) {
            const int index = int(i);
            if (visible.testBit(i)) {
                // Only properties that the object has and the rights also list remain; the name is
                // kept.
                info->setObjectProperties(
                    typeId, index,
                    info->objectProperties(typeId, index).intersect(allowedProperties));
            } else {
                // Clearing the mask bit alone would leave the hidden object's name and properties
                // in the record.
                info->setObjectName(typeId, index, QString());
                info->setObjectProperties(typeId, index, {});
            }
            // Visible objects lose their view too.
            info->setObjectConfigView(typeId, index, QString());
        }
    }
    // The text is written anew from the description, so even with unrestricted rights it need not
    // match `xml` character for character.
    return info->saveXml();
}

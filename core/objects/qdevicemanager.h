#pragma once

#include "core/app/iftask.h"
#include "core/app/qifptr.h"
#include "core/app/qnotify.h"
#include "core/objects/ifdevicemanager.h"
#include "core/objects/qdeviceinfo.h"

#include <QtCore/QMap>
#include <QtCore/QMutex>

#include <functional>
#include <memory>

// The core's device manager (see IfDeviceManager). The core application
// creates one with the core task scheduler and owns it.
//
// The manager lock guards the registry and is taken before a description's
// own lock, never after it. The notifier is shared with the registered
// descriptions so that one outliving the manager finds it gone instead of
// reaching a destroyed manager.
class QDeviceManager final : public QUnknownInterface<IfDeviceManager>
{
public:
    // `scheduler` runs the descriptions' deferred notifications, which fire
    // `notifyDelayMs` after a description's first change.
    explicit QDeviceManager(IfTaskScheduler *scheduler,
                            qint64 notifyDelayMs = QDeviceInfo::NotifyDelayMs);
    ~QDeviceManager() override;

    QDeviceManager(const QDeviceManager &) = delete;
    QDeviceManager &operator=(const QDeviceManager &) = delete;

    QStringList deviceNames() override;
    bool createDeviceInfo(const QString &name, IfDeviceInfo **out) override;
    bool deviceInfo(const QString &name, IfDeviceInfo **out) override;
    void removeDevice(const QString &name) override;
    bool isConnected(const QString &name) override;
    bool fillDeviceMenu(const QString &prefix, QDomElement parent, bool unused) override;
    bool fillTypeMenu(const QString &devicePrefix, const QString &typePrefix, QDomElement parent,
                      bool includeConfig, int maskWhich, int player) override;
    bool fillObjectMenu(const QString &devicePrefix, const QString &typeId, QDomElement parent,
                        int maskWhich) override;
    bool fillMenuFromXml(const QString &xml, QDomElement parent) override;
    QString deviceTitle(const QString &name) override;
    QString objectName(const QString &device, const QString &typeId, int index) override;
    bool isObjectKey(const QString &text) override;
    bool isDeviceItemKey(const QString &text) override;
    QObjectKey parseObjectKey(const QString &text) override;
    QString formatObjectKey(const QObjectKey &key) override;
    QDeviceItemKey parseDeviceItemKey(const QString &text) override;
    QString formatDeviceItemKey(const QDeviceItemKey &key) override;
    QString replaceObjectKeyDevice(const QString &text, const QString &device) override;
    QString replaceDeviceItemKeyDevice(const QString &text, const QString &device) override;
    QString replaceKeyDevice(const QString &text, const QString &device) override;
    IfNotify *deviceNotify() override { return m_deviceNotify.get(); }
    QString restrictDescription(const QString &device, const QString &xml,
                                IfDeviceRightsSource *rights) override;

private:
    using Registry = QMap<QString, QIfPtr<QDeviceInfo>>;

    // A description nobody is told about: no scheduler, no manager.
    QIfPtr<QDeviceInfo> makeScratch(const QString &name) const;
    // A new element "item" with the device's "text" and "icon".
    static QDomElement makeDeviceItem(QDomDocument &document, QDeviceInfo *info);
    // The registered description of `name` when it is connected, otherwise
    // null. Called under the manager lock.
    QDeviceInfo *connectedDevice(const QString &name) const;
    // Under the manager lock, makes an item for each connected device whose
    // name begins with `prefix`, lets `fill` complete it and appends it to
    // `parent` unless `fill` answers false. False for a null parent.
    using FillItem = std::function<bool(const QString &name, QDeviceInfo *info, QDomElement &item)>;
    bool fillDevices(const QString &prefix, QDomElement &parent, const FillItem &fill);

    IfTaskScheduler *m_scheduler;
    const qint64 m_notifyDelayMs;
    const std::shared_ptr<QNotify> m_deviceNotify;
    QMutex m_lock;
    Registry m_devices; // by device name, each holding one reference
};

#pragma once

#include "core/app/ifnotify.h"
#include "core/objects/ifdeviceinfo.h"
#include "core/objects/qdeviceitemkey.h"
#include "core/objects/qobjectkey.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtXml/QDomElement>

// What one caller may see of one device. Counted; handed out by
// IfDeviceRightsSource.
class IfDeviceRights : public IfUnknownObject
{
public:
    static constexpr GUID IID = "{E65A706E-01D2-404B-B232-D3F36DCF05A9}"_guid;
    using Base = IfUnknownObject;

    // Everything is allowed: configuration views and properties are kept.
    virtual bool isUnrestricted() = 0;
    // Object `index` of `typeId`; archive access is asked as typeId + ".arch".
    virtual bool isObjectAllowed(const QString &typeId, int index) = 0;
    virtual QStringList allowedProperties() = 0;
};

// The caller's rights over every device. Not counted; it belongs to the caller.
class IfDeviceRightsSource : public IfUnknownInterface
{
public:
    static constexpr GUID IID = "{B6799373-3DEB-4CDC-8AD0-5CB418C07D7E}"_guid;
    using Base = IfUnknownInterface;

    // Writes the rights for `device` with one reference; false (and null) when
    // the caller has none for it.
    virtual bool deviceRights(const QString &device, IfDeviceRights **out) = 0;
};

// The core's registry of device descriptions, one per device name, created on
// first request and kept until removeDevice. Lists and menus show connected
// devices only, in name order.
//
// Device notifier: fires with (description, code): 1 when a registered
// description's connected state changed; 4 when removeDevice took a
// description out; IfDeviceInfo::ChangedDescription / ChangedObjects when a
// registered description's deferred change notification fired (on the core
// task-scheduler thread). The code 4 notification fires while the manager's
// lock is held: an observer that calls back into the manager must connect
// through a queued callback.
//
// Threading: every operation is safe from any thread. Lifetime: not counted;
// the core application owns it. Descriptions outliving it stop reporting to it.
class IfDeviceManager : public IfUnknownInterface
{
public:
    static constexpr GUID IID = "{15CAD746-4D50-45E3-B297-A0715AC51FC2}"_guid;
    using Base = IfUnknownInterface;

    // Notification codes of the device notifier besides the description's own.
    static constexpr qint64 DeviceRemoved = 0x04;

    // Names of the connected devices.
    virtual QStringList deviceNames() = 0;
    // A new description that the manager does not keep and that reports only
    // to its own notifier; *out receives one reference. False for a null out.
    virtual bool createDeviceInfo(const QString &name, IfDeviceInfo **out) = 0;
    // The registered description of `name`, created and registered when
    // missing; *out receives one reference. False for an empty name; false
    // for a null out (a missing description is still registered).
    virtual bool deviceInfo(const QString &name, IfDeviceInfo **out) = 0;
    // Takes the description out and notifies code 4; an unknown name notifies
    // with a fresh description of that name.
    virtual void removeDevice(const QString &name) = 0;
    virtual bool isConnected(const QString &name) = 0;

    // Menu builders append "item" elements to `parent` in its own document
    // and answer whether `parent` is not null. Device items carry "text" (the
    // title) and "icon" (the description's id); prefixes are case-sensitive.
    //
    // One item per device, with "object" = the device name.
    virtual bool fillDeviceMenu(const QString &prefix, QDomElement parent, bool unused) = 0;
    // One item per device holding its types and objects
    // (IfDeviceInfo::fillMenu), kept even when empty.
    virtual bool fillTypeMenu(const QString &devicePrefix, const QString &typePrefix,
                              QDomElement parent, bool includeConfig, int maskWhich, int player)
        = 0;
    // One item per device holding its objects of one type
    // (IfDeviceInfo::fillObjects); devices without such objects are left out.
    virtual bool fillObjectMenu(const QString &devicePrefix, const QString &typeId,
                                QDomElement parent, int maskWhich)
        = 0;
    // The types and objects of a description text, without configuration
    // items; false when the text is not well-formed XML.
    virtual bool fillMenuFromXml(const QString &xml, QDomElement parent) = 0;

    // Empty for unknown or disconnected devices.
    virtual QString deviceTitle(const QString &name) = 0;
    virtual QString objectName(const QString &device, const QString &typeId, int index) = 0;

    // Key helpers; they touch no registry state.
    virtual bool isObjectKey(const QString &text) = 0;
    virtual bool isDeviceItemKey(const QString &text) = 0;
    virtual QObjectKey parseObjectKey(const QString &text) = 0;
    virtual QString formatObjectKey(const QObjectKey &key) = 0;
    virtual QDeviceItemKey parseDeviceItemKey(const QString &text) = 0;
    virtual QString formatDeviceItemKey(const QDeviceItemKey &key) = 0;
    // The key with its device part replaced; empty when the text is not a
    // valid key of that kind or the device is empty.
    virtual QString replaceObjectKeyDevice(const QString &text, const QString &device) = 0;
    virtual QString replaceDeviceItemKeyDevice(const QString &text, const QString &device) = 0;
    // Either of the two above, as the text parses.
    virtual QString replaceKeyDevice(const QString &text, const QString &device) = 0;

    // No reference is handed out; it lives as long as the manager.
    virtual IfNotify *deviceNotify() = 0;

    // A description text reduced to what `rights` allow for `device`; the
    // text unchanged when `rights` is null.
    virtual QString restrictDescription(const QString &device, const QString &xml,
                                        IfDeviceRightsSource *rights)
        = 0;
};

#pragma once

#include "core/app/ifnotify.h"

#include <QtCore/QBitArray>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtXml/QDomElement>

// The description of one device: its object types ("video", "audio", "input",
// "output", "serial", "pos" and whatever the device announces), which objects
// of each type exist live and in the archive, each object's name,
// configuration view and properties, the device's configuration items, its
// access rights, a title and a kind.
//
// Masks: `maskWhich` selects by bits, 1 the live mask and 2 an archive mask;
// `player` selects the archive mask: 1 the second archive mask (archive
// player 1), any other value the archive mask. A player of -1 means live.
//
// Change notifier: fires with (description, code). Code 1 follows a change
// of the connected state, on the caller's thread. Other changes are gathered:
// the first one arms a deferred notification that fires once, after the
// notification delay, on the core task-scheduler thread, with the change
// flags ChangedDescription and/or ChangedObjects.
//
// Threading: every operation is safe from any thread; notifiers fire after the
// description's lock is released. Lifetime: counted; a pending deferred
// notification does not keep the description alive.
class IfDeviceInfo : public IfUnknownObject
{
public:
    static constexpr GUID IID = "{66D3B94B-F8DE-438F-91D7-27A1FA9A8872}"_guid;
    using Base = IfUnknownObject;

    // Notification codes. ChangedDescription: title, kind, types, masks,
    // configuration items, access rights, a load. ChangedObjects: object
    // names, configuration views, properties.
    static constexpr qint64 ConnectionChanged = 0x01;
    static constexpr qint64 ChangedDescription = 0x10;
    static constexpr qint64 ChangedObjects = 0x20;

    // Object setters accept indexes 0 to MaxObjectIndex and ignore others.
    static constexpr int MaxObjectIndex = 4095;

    // No reference is handed out; it lives as long as the description.
    virtual IfNotify *changeNotify() = 0;
    virtual QString name() = 0;
    // kind, ".", name
    virtual QString id() = 0;

    // Disconnecting empties the title, every type and every configuration item
    // and drops a pending deferred notification; name, kind and access rights
    // stay. A change notifies the device manager, then the change notifier.
    virtual void setConnected(bool connected) = 0;
    virtual bool isConnected() = 0;

    virtual void setTitle(const QString &title) = 0;
    virtual QString title() = 0;
    virtual void setKind(const QString &kind) = 0;
    virtual QString kind() = 0;

    // Type setters create a missing type (not a change by itself).
    virtual void setTypeName(const QString &typeId, const QString &name) = 0;
    virtual void setTypeShortcut(const QString &typeId, qint8 shortcut) = 0;
    virtual void setTypeConfigOnly(const QString &typeId, bool configOnly) = 0;
    // Replaces the selected masks; grows (never shrinks) the type's objects to
    // the length of `bits`.
    virtual void setTypeMask(const QString &typeId, const QBitArray &bits, int maskWhich,
                             int player)
        = 0;
    // Reads mask(typeId, maskWhich, player), sets one bit (growing it as
    // needed) and writes it back to every selected mask. A negative index
    // changes nothing.
    virtual void setMaskBit(const QString &typeId, int index, bool value, int maskWhich, int player)
        = 0;

    virtual void setObjectConfigView(const QString &typeId, int index, const QString &view) = 0;
    virtual void setObjectName(const QString &typeId, int index, const QString &name) = 0;
    virtual void setObjectProperties(const QString &typeId, int index,
                                     const QSet<QString> &properties)
        = 0;
    virtual void addObjectProperty(const QString &typeId, int index, const QString &property) = 0;
    virtual void removeObjectProperty(const QString &typeId, int index, const QString &property)
        = 0;

    // Configuration items are kept under object + "." + view.
    virtual void addConfigItem(const QString &view, const QString &object, const QString &name,
                               const QString &icon)
        = 0;
    virtual void removeConfigItem(const QString &view, const QString &object) = 0;
    // Drops every item's view; items of one object collapse into one.
    virtual void clearConfigViews() = 0;

    virtual QStringList accessRightNames() = 0;
    // An empty name is ignored.
    virtual void setAccessRight(const QString &name, const QString &text) = 0;
    virtual void removeAccessRight(const QString &name) = 0;
    virtual QString accessRight(const QString &name) = 0;

    // Getters answer empty values for unknown types and indexes.
    virtual QStringList typeIds() = 0;
    virtual QString typeName(const QString &typeId) = 0;
    virtual QString objectConfigView(const QString &typeId, int index) = 0;
    // The OR of the selected masks, as long as the longest of them.
    virtual QBitArray mask(const QString &typeId, int maskWhich, int player) = 0;
    virtual bool maskBit(const QString &typeId, int index, int maskWhich, int player) = 0;
    virtual QString objectName(const QString &typeId, int index) = 0;
    virtual QSet<QString> objectProperties(const QString &typeId, int index) = 0;
    // True when the object has every name (true for an empty list).
    virtual bool hasProperties(const QString &typeId, int index, const QStringList &names) = 0;
    // False for an unknown type or an index outside the type's objects;
    // otherwise true for an empty name, else whether the object has it.
    virtual bool hasProperty(const QString &typeId, int index, const QString &name) = 0;

    // The QObjectKey text of an object of this device: archive player
    // `player` when it is 0 or more, else live.
    virtual QString objectKey(const QString &typeId, int index, int player) = 0;
    // Keys of the objects set in the live mask (player -1) or in the archive
    // mask the player selects, in index order.
    virtual QStringList objectKeys(const QString &typeId, int player) = 0;
    // The QDeviceItemKey text "item..device"; empty for an empty item.
    virtual QString itemKey(const QString &item) = 0;
    // itemKey of every configuration item's object, without repeats.
    virtual QStringList configItemKeys() = 0;
    // configItemKeys, then the live object keys of every type in id order.
    virtual QStringList itemKeys() = 0;

    // Replaces the title, types and configuration items by those of a
    // description document; false only for text that is not well-formed XML
    // (the description is then left empty).
    virtual bool loadXml(const QString &text) = 0;
    virtual QString saveXml() = 0;

    // Appends "item" elements (text, icon, object) for the configuration
    // items (with includeConfig) and, per type whose id begins with `prefix`,
    // a type element holding one element per object of the selected masks
    // that has `requiredProperty`. With includeConfig and useConfigView an
    // object's "object" attribute is its configuration view, "." and its key.
    virtual void fillMenu(const QString &prefix, QDomElement parent, bool includeConfig,
                          int maskWhich, int player, bool useConfigView,
                          const QString &requiredProperty)
        = 0;
    // Appends one "item" per object of one type (live keys).
    virtual void fillObjects(const QString &typeId, QDomElement parent, int maskWhich,
                             const QString &requiredProperty)
        = 0;
};

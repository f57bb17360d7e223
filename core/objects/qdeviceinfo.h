#pragma once

#include "core/app/iftask.h"
#include "core/app/qifptr.h"
#include "core/app/qnotify.h"
#include "core/objects/ifdeviceinfo.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QMutex>

#include <atomic>
#include <memory>

// The description of one device (see IfDeviceInfo). A new description holds
// the six types "video", "audio", "input", "output", "serial" and "pos"; making
// them counts as a change, so it notifies once after the delay.
//
// The lock guards every field except the connected flag (atomic). Operations
// built from others (setMaskBit, objectKeys, loadXml, saveXml, the menu
// builders ...) call the locking operations one after another; the lock is
// never held across a notifier or a call into the task scheduler's tasks.
class QDeviceInfo final : public IfDeviceInfo
{
    Q_DECLARE_TR_FUNCTIONS(QDeviceInfo)

public:
    // Changes are gathered for this long after the first one.
    static constexpr qint64 NotifyDelayMs = 1000;
    // Limits of what a peer may describe. A recorder has at most 32 objects
    // of a type (its masks are 32-bit words); 256 bits leave room for larger
    // devices while a mask cannot turn into an unbounded number of keys. A
    // real description is a few tens of kilobytes, four elements deep.
    static constexpr int MaxMaskBits = 256;
    static constexpr qsizetype MaxDescriptionLength = 1024 * 1024;
    static constexpr int MaxDescriptionDepth = 16;

    // True for well-formed text within the length and depth limits whose
    // masks ("liveMask", "archMask", "archMask2") have at most MaxMaskBits
    // and, when `maxObjects` is not negative, that makes at most that many
    // objects together, counted as loadXml keeps them: every index set in at
    // least one of its type's masks (a type id met again counts once, as
    // many as its largest element sets), and every configuration item (an "item" of a
    // "config" with an object or a view) of a distinct object and view. The
    // per-part limits still allow thousands of objects; a source that knows
    // how many its devices can have passes that number. Memory stays bounded
    // by that number whatever the text holds.
    static bool isAcceptableDescription(const QString &text, qsizetype maxObjects = -1);

    // Names the six types a new description holds ("Video", "Audio",
    // "Inputs", "Outputs", "Serial ports", "POS"), each where it has no name
    // (a name the device gave stays). A new description is named so; a
    // disconnect empties the types, so a device plug-in names them again when
    // its device connects: the device trees' headings come from them.
    static void nameDefaultTypes(IfDeviceInfo *info);

    // `scheduler` runs the deferred notification; without one, changes are
    // recorded but never reported. `managerNotify` is the device manager's
    // notifier for registered descriptions (empty for free-standing ones); a
    // description outliving the manager stops reporting to it.
    QDeviceInfo(IfTaskScheduler *scheduler, const QString &name,
                std::weak_ptr<QNotify> managerNotify = {}, qint64 notifyDelayMs = NotifyDelayMs);
    ~QDeviceInfo() override;

    QDeviceInfo(const QDeviceInfo &) = delete;
    QDeviceInfo &operator=(const QDeviceInfo &) = delete;

    // IfUnknownObject: answers IfUnknownObject and IfDeviceInfo.
    bool queryInterface(const GUID &iid, void **out) override;
    bool addRef() override;
    int release() override;
    int refCount() override;

    // IfDeviceInfo
    IfNotify *changeNotify() override { return &m_changeNotify; }
    QString name() override { return m_name; }
    QString id() override;
    void setConnected(bool connected) override;
    bool isConnected() override { return m_connected.load(std::memory_order_acquire); }
    void setTitle(const QString &title) override;
    QString title() override;
    void setKind(const QString &kind) override;
    QString kind() override;
    void setTypeName(const QString &typeId, const QString &name) override;
    void setTypeShortcut(const QString &typeId, qint8 shortcut) override;
    void setTypeConfigOnly(const QString &typeId, bool configOnly) override;
    void setTypeMask(const QString &typeId, const QBitArray &bits, int maskWhich,
                     int player) override;
    void setMaskBit(const QString &typeId, int index, bool value, int maskWhich,
                    int player) override;
    void setObjectConfigView(const QString &typeId, int index, const QString &view) override;
    void setObjectName(const QString &typeId, int index, const QString &name) override;
    void setObjectProperties(const QString &typeId, int index,
                             const QSet<QString> &properties) override;
    void addObjectProperty(const QString &typeId, int index, const QString &property) override;
    void removeObjectProperty(const QString &typeId, int index, const QString &property) override;
    void addConfigItem(const QString &view, const QString &object, const QString &name,
                       const QString &icon) override;
    void removeConfigItem(const QString &view, const QString &object) override;
    void clearConfigViews() override;
    QStringList accessRightNames() override;
    void setAccessRight(const QString &name, const QString &text) override;
    void removeAccessRight(const QString &name) override;
    QString accessRight(const QString &name) override;
    QStringList typeIds() override;
    QString typeName(const QString &typeId) override;
    QString objectConfigView(const QString &typeId, int index) override;
    QBitArray mask(const QString &typeId, int maskWhich, int player) override;
    bool maskBit(const QString &typeId, int index, int maskWhich, int player) override;
    QString objectName(const QString &typeId, int index) override;
    QSet<QString> objectProperties(const QString &typeId, int index) override;
    bool hasProperties(const QString &typeId, int index, const QStringList &names) override;
    bool hasProperty(const QString &typeId, int index, const QString &name) override;
    QString objectKey(const QString &typeId, int index, int player) override;
    QStringList objectKeys(const QString &typeId, int player) override;
    QString itemKey(const QString &item) override;
    QStringList configItemKeys() override;
    QStringList itemKeys() override;
    // Also false, with the description left empty, for a text beyond the
    // limits below (see isAcceptableDescription).
    bool loadXml(const QString &text) override;
    QString saveXml() override;
    void fillMenu(const QString &prefix, QDomElement parent, bool includeConfig, int maskWhich,
                  int player, bool useConfigView, const QString &requiredProperty) override;
    void fillObjects(const QString &typeId, QDomElement parent, int maskWhich,
                     const QString &requiredProperty) override;

private:
    class NotifyTask;
    friend class NotifyTask;

    struct ObjectRecord
    {
        QString name;
        QString configView;
        QSet<QString> properties;
    };

    struct TypeRecord
    {
        QString name;
        qint8 shortcut = 0;
        QBitArray live;
        QBitArray archive; // every archive player but 1
        QBitArray archive2; // archive player 1
        QList<ObjectRecord> objects;
        bool configOnly = false;
    };

    struct ConfigItem
    {
        QString object;
        QString view;
        QString name;
        QString icon;
    };

    // Increments the count unless it is already 0 (the object is being destroyed).
    bool tryAddRef();
    // Records `flags` and arms the deferred notification when idle. Lock held.
    void markLocked(int flags);
    // The deferred notification, on the scheduler's thread.
    void deliverChanges(NotifyTask *task);
    // The type record, created when missing. Lock held.
    TypeRecord &typeLocked(const QString &typeId);
    // The object record, the type created and its objects grown as needed;
    // null for an index outside 0..MaxObjectIndex. Lock held.
    ObjectRecord *objectLocked(const QString &typeId, int index);
    const ObjectRecord *findObjectLocked(const QString &typeId, int index) const;
    IfUnknownInterface *self() { return static_cast<IfDeviceInfo *>(this); }

    std::atomic<int> m_refs {0};
    mutable QMutex m_lock;
    int m_changeFlags = 0;
    std::atomic<bool> m_connected {false};
    std::weak_ptr<QNotify> m_managerNotify;
    IfTaskScheduler *m_scheduler;
    const qint64 m_notifyDelayMs;
    QIfPtr<NotifyTask> m_pending; // armed deferred notification; null while idle
    QNotify m_changeNotify;
    const QString m_name;
    QString m_kind;
    QString m_title;
    QMap<QString, TypeRecord> m_types;
    QMap<QString, ConfigItem> m_configItems; // key: object + "." + view
    QHash<QString, QString> m_accessRights;
};

/*
 * Keeps the description of one device: for each object type a name, three bit masks and a list of
 * objects, plus configuration items and access rights. Setters change it under one lock and,
 * through markLocked, gather flags that a single delayed task sends to the device's own listeners
 * and to the manager's; a connection change goes out at once. loadXml checks the text in one
 * streaming pass, then parses it and feeds the same setters; saveXml writes the form that loadXml
 * reads. Keys and menu trees are built from copies taken under the lock and filtered by the masks.
 */
#include "core/objects/qdeviceinfo.h"

#include "core/objects/qdeviceitemkey.h"
#include "core/objects/qobjectkey.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QSet>
#include <QtCore/QXmlStreamReader>
#include <QtXml/QDomDocument>

#include <algorithm>
#include <array>

namespace {

// maskWhich is a set of flags: 1 selects the live mask, 2 an archive mask and 3 both.
bool selectsLive(int maskWhich)
{
    return (maskWhich & 1) != 0;
}

bool selectsArchive(int maskWhich)
{
    return (maskWhich & 2) != 0;
}

// Character i stands for object i, and anything but "0" counts as set: "0110" gives objects 1 and
// 2. isAcceptableDescription counts by the same rule, so the two must change together.
QBitArray maskFromText(const QString &text)
{
    QBitArray bits(text.size());
    for (qsizetype i = 0; i < text.size(); ++i)
        bits.setBit(i, text.at(i) != u'0');
    return bits;
}

// Writes one character per bit, so the length survives a save and load, trailing zeros included. A
// text read as "0120" comes back as "0110".
QString maskToText(const QBitArray &bits)
{
    QString text(bits.size(), u'0');
    for (qsizetype i = 0; i < bits.size(); ++i) {
        if (bits.testBit(i))
            text[i] = u'1';
    }
    return text;
}

// The attributes of a type's three masks.
constexpr const char *MaskAttributes[3] = {"liveMask", "archMask", "archMask2"};

// An index outside the mask reads as not set. QBitArray itself demands a valid index, and the
// indexes here may come from a document or from a longer mask.
bool testBit(const QBitArray &bits, qsizetype index)
{
    return index >= 0 && index < bits.size() && bits.testBit(index);
}

// Text that is missing, malformed or too large for an int reads as 0, so an absent attribute and
// an explicit "0" are the same to loadXml.
int readInt(const QString &text)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok ? value : 0;
}

// Servers write property lists separated by spaces; descriptions written by
// saveXml use ";". Either is read, and empty parts are dropped so that an
// object without properties reads back without any.
QSet<QString> readProperties(const QString &text)
{
    static const QRegularExpression separators(QStringLiteral("[ ;]"));
    // For example "a b;;c" gives the three names a, b and c.
    const QStringList parts = text.split(separators, Qt::SkipEmptyParts);
    return QSet<QString>(parts.begin(), parts.end());
}

// The order of a QSet is not fixed, so the names are sorted: equal sets then give equal text.
QString writeProperties(const QSet<QString> &properties)
{
    QStringList names(properties.begin(), properties.end());
    names.sort();
    return names.join(u';');
}

} // namespace

// The deferred notification. It refers to its description without a
// reference; cancel (from the description's destructor or a disconnect)
// waits for a run that is taking its reference, so a run never touches a
// description being destroyed.
class QDeviceInfo::NotifyTask final : public QUnknownObject<IfTaskCancellable>
{
public:
    // Only stores the pointers. The description arms the task itself in markLocked, once m_pending
    // refers to it.
    NotifyTask(QDeviceInfo *target, IfTaskScheduler *scheduler, qint64 retryMs)
        : m_target(target), m_scheduler(scheduler), m_retryMs(retryMs)
    { }

    // Turns the bare pointer into a counted reference, then delivers. After cancel the pointer is
    // null and a late run does nothing.
    void run() override
    {
        QIfPtr<QDeviceInfo> target;
        {
            // Held from the null check until the reference is taken, so cancel cannot return while
            // this run is still touching a description without a reference.
            QMutexLocker locker(&m_lock);
            if (!m_target)
                return;
            if (!m_target->tryAddRef()) {
                // Not adopted by its creator yet (or about to be destroyed,
                // in which case cancel follows): try again later.
                m_scheduler->schedule(m_retryMs, this);
                return;
            }
            // tryAddRef has already counted this reference; adopt takes it over without counting
            // again, and it is given back when run ends.
            target = QIfPtr<QDeviceInfo>::adopt(m_target);
        }
        // Called without the task's lock: listeners may take their time, and a cancel meanwhile
        // need not wait for them. The reference in target keeps the description alive until they
        // return.
        target->deliverChanges(this);
    }

    // Clears the pointer under the lock that run uses. It stops a run that has not yet taken its
    // reference, but not a delivery already under way; deliverChanges sorts that case out.
    void cancel() override
    {
        QMutexLocker locker(&m_lock);
        m_target = nullptr;
    }

private:
    QMutex m_lock;
    QDeviceInfo *m_target;
    IfTaskScheduler *m_scheduler;
    const qint64 m_retryMs;
};

// A negative delay counts as 0. Naming the default types marks a change, so with a scheduler the
// first notification is already armed here, before the creator holds a reference; NotifyTask::run
// copes with that by trying again.
QDeviceInfo::QDeviceInfo(IfTaskScheduler *scheduler, const QString &name,
                         std::weak_ptr<QNotify> managerNotify, qint64 notifyDelayMs)
    : m_managerNotify(std::move(managerNotify)), m_scheduler(scheduler),
      m_notifyDelayMs(std::max<qint64>(0, notifyDelayMs)), m_name(name),
      m_kind(QStringLiteral("item"))
{
    nameDefaultTypes(this);
}

// Fills in the translated names of the well-known types, leaving alone those that already have
// one. loadXml and a disconnect empty the type table, so these names are lost then until this is
// called again.
void QDeviceInfo::nameDefaultTypes(IfDeviceInfo *info)
{
    if (!info)
        return;
    const std::pair<QString, QString> types[] = {
        {QStringLiteral("video"), tr("Video")},
        {QStringLiteral("audio"), tr("Audio")},
        {QStringLiteral("input"), tr("Inputs")},
        {QStringLiteral("output"), tr("Outputs")},
        {QStringLiteral("serial"), tr("Serial ports")},
        {QStringLiteral("pos"), tr("POS")},
    };
    for (const auto &[id, name] : types) {
        if (info->typeName(id).isEmpty())
            info->setTypeName(id, name);
    }
}

// The pending task holds a bare pointer to this object, so it must be cancelled before the members
// go away. A run that gets in first finds a count of 0, fails in tryAddRef and only reschedules
// itself.
QDeviceInfo::~QDeviceInfo()
{
    if (m_pending)
        m_pending->cancel();
}

// On success the caller receives a counted reference and has to release it. For an unknown
// interface the output is set to null and no reference is taken.
bool QDeviceInfo::queryInterface(const GUID &iid, void **out)
{
    if (!out)
        return false;
    if (iid == IfDeviceInfo::IID || iid == IfUnknownObject::IID) {
        *out = static_cast<IfDeviceInfo *>(this);
        addRef();
        return true;
    }
    *out = nullptr;
    return false;
}

// Relaxed order is enough, as a caller already holds a reference that keeps the object alive. Code
// that holds none must use tryAddRef.
bool QDeviceInfo::addRef()
{
    m_refs.fetch_add(1, std::memory_order_relaxed);
    return true;
}

int QDeviceInfo::release()
{
    // Acquire and release order makes the writes of threads that let go earlier visible to the one
    // that deletes.
    if (m_refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        delete this;
        return 0;
    }
    // Only tells "still alive" from the 0 of the last release; it is not the remaining count.
    return 1;
}

// A snapshot that may be out of date as soon as it is returned, so it must not decide about
// lifetime.
int QDeviceInfo::refCount()
{
    return m_refs.load(std::memory_order_relaxed);
}

// Takes a reference only while the count is above 0, so an object whose last reference is gone is
// never revived.
bool QDeviceInfo::tryAddRef()
{
    int count = m_refs.load(std::memory_order_relaxed);
    while (count > 0) {
        // A failed exchange puts the current value into count, so the loop condition tests the
        // fresh value before the next attempt.
        if (m_refs.compare_exchange_weak(count, count + 1, std::memory_order_acq_rel))
            return true;
    }
    return false;
}

// The caller holds m_lock. Flags add up while a task is pending, so a burst of changes, such as a
// whole loadXml, can end in one notification carrying all of them. Without a scheduler the flags
// are kept but nothing is sent.
void QDeviceInfo::markLocked(int flags)
{
    m_changeFlags |= flags;
    if (m_pending || !m_scheduler)
        return;
    // The retry pause is at least 10 ms, so a notification delay of 0 does not make the task
    // reschedule itself without a break while it waits for a reference.
    m_pending = new NotifyTask(this, m_scheduler, std::max<qint64>(m_notifyDelayMs, 10));
    m_scheduler->schedule(m_notifyDelayMs, m_pending.get());
}

// Called by the task with a reference held. Only the task that is still m_pending may take the
// flags.
void QDeviceInfo::deliverChanges(NotifyTask *task)
{
    int flags = 0;
    {
        QMutexLocker locker(&m_lock);
        // A disconnect dropped this notification, and a change since may
        // have armed a new one: leave the flags to that one.
        if (m_pending.get() != task)
            return;
        // Flags and pending task are reset under one lock: a change before this point is part of
        // this delivery, and one after it arms a new task, so none is lost between the two.
        flags = std::exchange(m_changeFlags, 0);
        m_pending.clear();
    }
    // Sent after the lock is released, so that a listener can read the description from its
    // callback.
    m_changeNotify.notify(self(), flags);
    // The manager's notifier may be gone already; lock gives null then, and otherwise keeps it
    // alive for the length of the call.
    if (const std::shared_ptr<QNotify> manager = m_managerNotify.lock())
        manager->notify(self(), flags);
}

// Joins the kind and the name: a new device named "cam1" has the id "item.cam1". The id therefore
// changes whenever setKind or loadXml changes the kind.
QString QDeviceInfo::id()
{
    return kind() + u'.' + m_name;
}

// Reports a change of state at once, not through the delayed task. A disconnect also empties the
// title, types and configuration items and drops changes not yet reported; the kind and the access
// rights stay. Repeating the current state does nothing.
void QDeviceInfo::setConnected(bool connected)
{
    QIfPtr<NotifyTask> dropped;
    {
        QMutexLocker locker(&m_lock);
        if (m_connected.load(std::memory_order_relaxed) == connected)
            return;
        m_connected.store(connected, std::memory_order_release);
        if (!connected) {
            m_title.clear();
            m_types.clear();
            m_configItems.clear();
            // Moved out under the lock, so deliverChanges no longer recognises this task even if
            // its run has already begun. The pointer keeps the task alive until it is cancelled
            // below.
            dropped = std::move(m_pending);
            m_changeFlags = 0;
        }
    }
    // Cancelled after the description's lock is released, so that waiting for the task's lock does
    // not happen while holding this one.
    if (dropped)
        dropped->cancel();
    if (const std::shared_ptr<QNotify> manager = m_managerNotify.lock())
        manager->notify(self(), ConnectionChanged);
    m_changeNotify.notify(self(), ConnectionChanged);
}

// Like the setters below that compare first, an unchanged value causes no notification.
void QDeviceInfo::setTitle(const QString &title)
{
    QMutexLocker locker(&m_lock);
    if (m_title != title) {
        m_title = title;
        markLocked(ChangedDescription);
    }
}

QString QDeviceInfo::title()
{
    QMutexLocker locker(&m_lock);
    return m_title;
}

void QDeviceInfo::setKind(const QString &kind)
{
    QMutexLocker locker(&m_lock);
    if (m_kind != kind) {
        m_kind = kind;
        markLocked(ChangedDescription);
    }
}

QString QDeviceInfo::kind()
{
    QMutexLocker locker(&m_lock);
    return m_kind;
}

// Adds an empty record for an unknown id. The setters that use it thus create a type as a side
// effect, even when the value given equals that of a new record and no change is marked.
QDeviceInfo::TypeRecord &QDeviceInfo::typeLocked(const QString &typeId)
{
    return m_types[typeId];
}

// Access for writing: creates the type and grows its list as needed, so index 5 in a list of two
// makes it six long. A bad index gives null before anything is created. The pointer holds only
// under the lock and until the list or the type table changes.
QDeviceInfo::ObjectRecord *QDeviceInfo::objectLocked(const QString &typeId, int index)
{
    if (index < 0 || index > MaxObjectIndex)
        return nullptr;
    TypeRecord &type = typeLocked(typeId);
    if (type.objects.size() <= index)
        type.objects.resize(index + 1);
    return &type.objects[index];
}

// Access for reading: never creates a type or an object, and gives null for an unknown id or an
// index outside the list. The pointer is good only while the lock is held.
const QDeviceInfo::ObjectRecord *QDeviceInfo::findObjectLocked(const QString &typeId,
                                                               int index) const
{
    const auto it = m_types.constFind(typeId);
    if (it == m_types.cend() || index < 0 || index >= it->objects.size())
        return nullptr;
    return &it->objects.at(index);
}

void QDeviceInfo::setTypeName(const QString &typeId, const QString &name)
{
    QMutexLocker locker(&m_lock);
    TypeRecord &type = typeLocked(typeId);
    if (type.name != name) {
        type.name = name;
        markLocked(ChangedDescription);
    }
}

void QDeviceInfo::setTypeShortcut(const QString &typeId, qint8 shortcut)
{
    QMutexLocker locker(&m_lock);
    TypeRecord &type = typeLocked(typeId);
    if (type.shortcut != shortcut) {
        type.shortcut = shortcut;
        markLocked(ChangedDescription);
    }
}

void QDeviceInfo::setTypeConfigOnly(const QString &typeId, bool configOnly)
{
    QMutexLocker locker(&m_lock);
    TypeRecord &type = typeLocked(typeId);
    if (type.configOnly != configOnly) {
        type.configOnly = configOnly;
        markLocked(ChangedDescription);
    }
}

// Replaces whole masks: maskWhich 3 writes the same bits to the live and an archive mask. Player 1
// means the second archive mask, any other value the first.
void QDeviceInfo::setTypeMask(const QString &typeId, const QBitArray &source, int maskWhich,
                              int player)
{
    // No device has more objects of a type: bits beyond are not kept.
    QBitArray bits = source;
    if (bits.size() > MaxMaskBits)
        bits.truncate(MaxMaskBits);
    QMutexLocker locker(&m_lock);
    TypeRecord &type = typeLocked(typeId);
    bool changed = false;
    // Masks of different length are different, so "10" and "100" count as a change although the
    // same object is set.
    if (selectsLive(maskWhich) && type.live != bits) {
        type.live = bits;
        changed = true;
    }
    if (selectsArchive(maskWhich)) {
        QBitArray &archive = player == 1 ? type.archive2 : type.archive;
        if (archive != bits) {
            archive = bits;
            changed = true;
        }
    }
    // Gives each bit of the mask an object record. The list only grows: names and properties
    // outlast a shorter mask and show again when the bit returns.
    if (type.objects.size() < bits.size())
        type.objects.resize(bits.size());
    if (changed)
        markLocked(ChangedDescription);
}

// Reads the mask, changes one bit and writes it back through setTypeMask. An index outside the
// allowed range is ignored.
void QDeviceInfo::setMaskBit(const QString &typeId, int index, bool value, int maskWhich,
                             int player)
{
    if (index < 0 || index >= MaxMaskBits)
        return;
    QBitArray bits = mask(typeId, maskWhich, player);
    // Added bits are 0: setting bit 4 of "01" gives "01001". Clearing a bit beyond the end
    // lengthens the mask too.
    if (bits.size() <= index)
        bits.resize(qsizetype(index) + 1);
    bits.setBit(index, value);
    setTypeMask(typeId, bits, maskWhich, player);
}

void QDeviceInfo::setObjectConfigView(const QString &typeId, int index, const QString &view)
{
    QMutexLocker locker(&m_lock);
    ObjectRecord *object = objectLocked(typeId, index);
    if (object && object->configView != view) {
        object->configView = view;
        markLocked(ChangedObjects);
    }
}

void QDeviceInfo::setObjectName(const QString &typeId, int index, const QString &name)
{
    QMutexLocker locker(&m_lock);
    ObjectRecord *object = objectLocked(typeId, index);
    if (object && object->name != name) {
        object->name = name;
        markLocked(ChangedObjects);
    }
}

// Replaces the whole set, where addObjectProperty and removeObjectProperty change one name in it.
void QDeviceInfo::setObjectProperties(const QString &typeId, int index,
                                      const QSet<QString> &properties)
{
    QMutexLocker locker(&m_lock);
    ObjectRecord *object = objectLocked(typeId, index);
    if (object && object->properties != properties) {
        object->properties = properties;
        markLocked(ChangedObjects);
    }
}

void QDeviceInfo::addObjectProperty(const QString &typeId, int index, const QString &property)
{
    QMutexLocker locker(&m_lock);
    ObjectRecord *object = objectLocked(typeId, index);
    if (object && !object->properties.contains(property)) {
        object->properties.insert(property);
        markLocked(ChangedObjects);
    }
}

void QDeviceInfo::removeObjectProperty(const QString &typeId, int index, const QString &property)
{
    QMutexLocker locker(&m_lock);
    TypeRecord &type = typeLocked(typeId);
    // Checks the range itself and does not use objectLocked, since removing from an object that
    // does not exist should not grow the list.
    if (index >= 0 && index < type.objects.size()
        && type.objects[index].properties.remove(property))
        markLocked(ChangedObjects);
}

// The key is object, then view, the reverse of the parameter order. A second item for the same
// pair replaces the first, and a change is marked even if it is identical.
void QDeviceInfo::addConfigItem(const QString &view, const QString &object, const QString &name,
                                const QString &icon)
{
    QMutexLocker locker(&m_lock);
    m_configItems.insert(object + u'.' + view, ConfigItem {object, view, name, icon});
    markLocked(ChangedDescription);
}

void QDeviceInfo::removeConfigItem(const QString &view, const QString &object)
{
    QMutexLocker locker(&m_lock);
    if (m_configItems.remove(object + u'.' + view) > 0)
        markLocked(ChangedDescription);
}

// The items are keyed again without their view, so that removeConfigItem with an empty view still
// finds them. Items of one object fall together: "cam.a" and "cam.b" both become "cam.", and the
// later in key order, b, remains.
void QDeviceInfo::clearConfigViews()
{
    QMutexLocker locker(&m_lock);
    QMap<QString, ConfigItem> items;
    for (ConfigItem item : std::as_const(m_configItems)) {
        item.view.clear();
        items.insert(item.object + u'.', item);
    }
    m_configItems = std::move(items);
    markLocked(ChangedDescription);
}

QStringList QDeviceInfo::accessRightNames()
{
    QMutexLocker locker(&m_lock);
    return m_accessRights.keys();
}

// A right without a name is ignored; loadXml relies on this for elements that lack the attribute.
void QDeviceInfo::setAccessRight(const QString &name, const QString &text)
{
    if (name.isEmpty())
        return;
    QMutexLocker locker(&m_lock);
    m_accessRights.insert(name, text);
    markLocked(ChangedDescription);
}

void QDeviceInfo::removeAccessRight(const QString &name)
{
    QMutexLocker locker(&m_lock);
    m_accessRights.remove(name);
    markLocked(ChangedDescription);
}

QString QDeviceInfo::accessRight(const QString &name)
{
    QMutexLocker locker(&m_lock);
    return m_accessRights.value(name);
}

QStringList QDeviceInfo::typeIds()
{
    QMutexLocker locker(&m_lock);
    return m_types.keys();
}

QString QDeviceInfo::typeName(const QString &typeId)
{
    QMutexLocker locker(&m_lock);
    const auto it = m_types.constFind(typeId);
    return it == m_types.cend() ? QString() : it->name;
}

QString QDeviceInfo::objectConfigView(const QString &typeId, int index)
{
    QMutexLocker locker(&m_lock);
    const ObjectRecord *object = findObjectLocked(typeId, index);
    return object ? object->configView : QString();
}

// With both flags the result is the union, as long as the longer mask: live "01" and archive
// "1000" give "1100". An unknown type gives an empty mask. The result is a copy that later changes
// do not affect.
QBitArray QDeviceInfo::mask(const QString &typeId, int maskWhich, int player)
{
    QMutexLocker locker(&m_lock);
    const auto it = m_types.constFind(typeId);
    if (it == m_types.cend())
        return {};
    QBitArray bits;
    if (selectsLive(maskWhich))
        bits |= it->live;
    if (selectsArchive(maskWhich))
        bits |= player == 1 ? it->archive2 : it->archive;
    return bits;
}

bool QDeviceInfo::maskBit(const QString &typeId, int index, int maskWhich, int player)
{
    return testBit(mask(typeId, maskWhich, player), index);
}

QString QDeviceInfo::objectName(const QString &typeId, int index)
{
    QMutexLocker locker(&m_lock);
    const ObjectRecord *object = findObjectLocked(typeId, index);
    return object ? object->name : QString();
}

QSet<QString> QDeviceInfo::objectProperties(const QString &typeId, int index)
{
    QMutexLocker locker(&m_lock);
    const ObjectRecord *object = findObjectLocked(typeId, index);
    return object ? object->properties : QSet<QString>();
}

// An empty list holds even for an object that does not exist, unlike hasProperty with an empty
// name. The set is copied once, so all names are tested against the same state.
bool QDeviceInfo::hasProperties(const QString &typeId, int index, const QStringList &names)
{
    if (names.isEmpty())
        return true;
    const QSet<QString> properties = objectProperties(typeId, index);
    return std::all_of(names.cbegin(), names.cend(),
                       [&](const QString &name) { return properties.contains(name); });
}

// An empty name asks only whether the object has a record. The menu functions use this to mean "no
// filter".
bool QDeviceInfo::hasProperty(const QString &typeId, int index, const QString &name)
{
    QMutexLocker locker(&m_lock);
    const ObjectRecord *object = findObjectLocked(typeId, index);
    if (!object)
        return false;
    return name.isEmpty() || object->properties.contains(name);
}

// A negative player gives a live key; 0 and above give an archive key for that player. So -1
// yields archive false with player 0, and 1 yields archive true with player 1.
QString QDeviceInfo::objectKey(const QString &typeId, int index, int player)
{
    QObjectKey key;
    key.type = typeId;
    key.index = index;
    key.archive = player >= 0;
    key.player = player >= 0 ? player : 0;
    key.device = m_name;
    return key.toString();
}

QStringList QDeviceInfo::objectKeys(const QString &typeId, int player)
{
    // The mask has to match the kind of key: live bits for player -1, otherwise the archive mask
    // that belongs to the player.
    const QBitArray bits = player == -1 ? mask(typeId, 1, -1) : mask(typeId, 2, player);
    QStringList keys;
    for (qsizetype i = 0; i < bits.size(); ++i) {
        if (bits.testBit(i))
            keys.append(objectKey(typeId, int(i), player));
    }
    return keys;
}

QString QDeviceInfo::itemKey(const QString &item)
{
    QDeviceItemKey key;
    key.item = item;
    key.device = m_name;
    return key.toString();
}

// Copies the items under the lock and builds the keys after it. Items that have only a view name
// no object and get no key.
QStringList QDeviceInfo::configItemKeys()
{
    QList<ConfigItem> items;
    {
        QMutexLocker locker(&m_lock);
        items = m_configItems.values();
    }
    QStringList keys;
    keys.reserve(items.size());
    for (const ConfigItem &item : std::as_const(items)) {
        if (!item.object.isEmpty())
            keys.append(itemKey(item.object));
    }
    // One key per object, however many views it has; hashed, so linear in
    // the number of entries.
    keys.removeDuplicates();
    return keys;
}

// Configuration keys come first, then the live keys of each type. Types and masks are read in
// separate steps; a type removed in between simply adds nothing.
QStringList QDeviceInfo::itemKeys()
{
    QStringList keys = configItemKeys();
    const QStringList types = typeIds();
    for (const QString &typeId : types)
        keys += objectKeys(typeId, -1);
    return keys;
}

// Checks size, nesting, mask lengths and well-formedness, and the number of objects unless
// maxObjects is negative. With a limit of 3, a type with live "0110" and archive "1100" counts 3
// and passes; the same id again with four set objects adds 1, and the text is refused.
bool QDeviceInfo::isAcceptableDescription(const QString &text, qsizetype maxObjects)
{
    // One linear pass before the document parser, whose time grows faster
    // than linearly with nesting, and before masks turn into keys.
    if (text.size() > MaxDescriptionLength)
        return false;
    QXmlStreamReader reader(text);
    int depth = 0;
    // What loadXml keeps, counted as it keys it: configuration items by
    // object and view (a repeat replaces the earlier item), a type's objects
    // by its id (a repeated type replaces the earlier masks: its largest
    // element counts). Neither table grows past the cap: counting stops there.
    qsizetype objects = 0;
    QSet<QString> itemKeys;
    QHash<QString, qsizetype> typeObjects;
    // Whether the open element at each depth is a "config"; the depth is
    // bounded, so is this.
    std::array<bool, MaxDescriptionDepth + 1> isConfig {};
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            if (++depth > MaxDescriptionDepth)
                return false;
            // Set only after the depth check, which keeps the index inside the array. Slot 0
            // stands above the root and stays false, so looking at depth - 1 is valid for the root
            // too.
            isConfig[depth] = reader.name() == u"config";
            const QXmlStreamAttributes attributes = reader.attributes();
            // Every configuration item counts as an object of its own: each
            // one is kept, listed in every view of the device, and one naming
            // an object of a served kind gets an observer. Counted wherever a
            // "config" holds it, so never fewer than loadXml keeps.
            if (maxObjects >= 0 && reader.name() == u"item" && isConfig[depth - 1]) {
                const QStringView object = attributes.value(QLatin1String("object"));
                const QStringView view = attributes.value(QLatin1String("view"));
                if (!object.isEmpty() || !view.isEmpty()) {
                    const QString key = object.toString() + u'.' + view.toString();
                    if (!itemKeys.contains(key)) {
                        if (++objects > maxObjects)
                            return false;
                        itemKeys.insert(key);
                    }
                }
            }
            QStringView masks[3];
            qsizetype bits = 0;
            for (int m = 0; m < 3; ++m) {
                masks[m] = attributes.value(QLatin1String(MaskAttributes[m]));
                // Applies to any element and also without an object limit, since each mask
                // character may later become an object record.
                if (masks[m].size() > MaxMaskBits)
                    return false;
                bits = std::max(bits, masks[m].size());
            }
            // Every "type" counts, also one that loadXml passes over: never
            // fewer than it makes.
            if (maxObjects < 0 || reader.name() != u"type")
                break;
            // Counts objects, not bits: a position set in several masks counts once.
            qsizetype set = 0;
            for (qsizetype i = 0; i < bits; ++i) {
                set += std::any_of(std::begin(masks), std::end(masks), [i](QStringView mask) {
                    return i < mask.size() && mask.at(i) != u'0';
                });
            }
            if (set == 0)
                break;
            qsizetype &counted = typeObjects[attributes.value(QLatin1String("id")).toString()];
            if (set > counted) {
                // Only the excess over the largest earlier element with this id is added, so
                // repeating a type does not count its objects twice.
                objects += set - counted;
                counted = set;
                if (objects > maxObjects)
                    return false;
            }
            break;
        }
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        default:
            break;
        }
    }
    // The reader also reports its end at a syntax error, so leaving the loop does not yet mean
    // that the text was read to the end.
    return !reader.hasError();
}

// Replaces the title, kind, types and items; access rights are added to those already there. The
// old description is cleared first, so a refused text leaves it empty. Well-formed XML with
// another root element returns true but also loads nothing.
bool QDeviceInfo::loadXml(const QString &text)
{
    {
        // Held only for the clearing, because each setter below takes the lock itself. Until the
        // load ends, other threads can see a partly filled description.
        QMutexLocker locker(&m_lock);
        m_types.clear();
        m_configItems.clear();
        m_title.clear();
    }

    if (!isAcceptableDescription(text))
        return false;
    QDomDocument document;
    if (!document.setContent(text))
        return false;

    const QDomElement root = document.documentElement();
    if (root.tagName() == u"device") {
        setTitle(root.attribute(QStringLiteral("name")));
        setKind(root.attribute(QStringLiteral("icon")));

        const QDomElement config = root.firstChildElement(QStringLiteral("config"));
        for (QDomElement item = config.firstChildElement(QStringLiteral("item")); !item.isNull();
             item = item.nextSiblingElement(QStringLiteral("item"))) {
            const QString object = item.attribute(QStringLiteral("object"));
            const QString view = item.attribute(QStringLiteral("view"));
            if (!object.isEmpty() || !view.isEmpty())
                addConfigItem(view, object, item.attribute(QStringLiteral("name")),
                              item.attribute(QStringLiteral("icon")));
        }

        const QDomElement types = root.firstChildElement(QStringLiteral("types"));
        for (QDomElement type = types.firstChildElement(QStringLiteral("type")); !type.isNull();
             type = type.nextSiblingElement(QStringLiteral("type"))) {
            const QString id = type.attribute(QStringLiteral("id"));
            if (id.isEmpty())
                continue;
            setTypeName(id, type.attribute(QStringLiteral("name")));
            setTypeShortcut(id, qint8(readInt(type.attribute(QStringLiteral("shortcut")))));
            setTypeConfigOnly(id, readInt(type.attribute(QStringLiteral("configOnly"))) != 0);
            const QBitArray live = maskFromText(type.attribute(QStringLiteral("liveMask")));
            const QBitArray archive = maskFromText(type.attribute(QStringLiteral("archMask")));
            const QBitArray archive2 = maskFromText(type.attribute(QStringLiteral("archMask2")));
            // The masks must be set before the objects are read: they size the object list. Player
            // -1 with flag 2 addresses the first archive mask, player 1 the second.
            setTypeMask(id, live, 1, -1);
            setTypeMask(id, archive, 2, -1);
            setTypeMask(id, archive2, 2, 1);

            for (QDomElement item = type.firstChildElement(QStringLiteral("item")); !item.isNull();
                 item = item.nextSiblingElement(QStringLiteral("item"))) {
                const int number = readInt(item.attribute(QStringLiteral("number")));
                // Skips objects that no mask names, which also keeps a stray number from growing
                // the list. A missing number reads as 0 and so refers to object 0.
                if (!testBit(live, number) && !testBit(archive, number)
                    && !testBit(archive2, number))
                    continue;
                setObjectName(id, number, item.attribute(QStringLiteral("name")));
                setObjectProperties(id, number,
                                    readProperties(item.attribute(QStringLiteral("properties"))));
                setObjectConfigView(id, number, item.attribute(QStringLiteral("configView")));
            }
        }

        const QDomElement rights = root.firstChildElement(QStringLiteral("accessRights"));
        for (QDomElement right = rights.firstChildElement(QStringLiteral("right")); !right.isNull();
             right = right.nextSiblingElement(QStringLiteral("right")))
            setAccessRight(right.attribute(QStringLiteral("type")),
                           right.attribute(QStringLiteral("text")));
    }

    QMutexLocker locker(&m_lock);
    // Marks a change even if no setter did, for example when an empty description replaced a full
    // one; the clearing above sets no flag.
    markLocked(ChangedDescription);
    return true;
}

// Copies everything under one lock, so the text shows a single state, and builds the document
// without holding it. Qt containers share their data, which keeps the copies cheap.
QString QDeviceInfo::saveXml()
{
    QString title;
    QString kind;
    QMap<QString, TypeRecord> types;
    QMap<QString, ConfigItem> configItems;
    QHash<QString, QString> rights;
    {
        QMutexLocker locker(&m_lock);
        title = m_title;
        kind = m_kind;
        types = m_types;
        configItems = m_configItems;
        rights = m_accessRights;
    }

    QDomDocument document;
    QDomElement root = document.createElement(QStringLiteral("device"));
    root.setAttribute(QStringLiteral("name"), title);
    root.setAttribute(QStringLiteral("icon"), kind);
    document.appendChild(root);

    QDomElement config = document.createElement(QStringLiteral("config"));
    for (const ConfigItem &item : std::as_const(configItems)) {
        QDomElement element = document.createElement(QStringLiteral("item"));
        element.setAttribute(QStringLiteral("object"), item.object);
        element.setAttribute(QStringLiteral("view"), item.view);
        element.setAttribute(QStringLiteral("name"), item.name);
        element.setAttribute(QStringLiteral("icon"), item.icon);
        config.appendChild(element);
    }
    root.appendChild(config);

    QDomElement typesElement = document.createElement(QStringLiteral("types"));
    for (auto it = types.cbegin(); it != types.cend(); ++it) {
        const TypeRecord &type = it.value();
        QDomElement element = document.createElement(QStringLiteral("type"));
        element.setAttribute(QStringLiteral("id"), it.key());
        element.setAttribute(QStringLiteral("name"), type.name);
        element.setAttribute(QStringLiteral("shortcut"), QString::number(type.shortcut));
        element.setAttribute(QStringLiteral("configOnly"), type.configOnly ? 1 : 0);
        element.setAttribute(QStringLiteral("liveMask"), maskToText(type.live));
        element.setAttribute(QStringLiteral("archMask"), maskToText(type.archive));
        element.setAttribute(QStringLiteral("archMask2"), maskToText(type.archive2));
        for (qsizetype i = 0; i < type.objects.size(); ++i) {
            // Records that no mask names are left out, the same rule by which loadXml skips them.
            // Names kept from a longer mask are therefore not saved.
            if (!testBit(type.live, i) && !testBit(type.archive, i) && !testBit(type.archive2, i))
                continue;
            const ObjectRecord &object = type.objects.at(i);
            QDomElement item = document.createElement(QStringLiteral("item"));
            item.setAttribute(QStringLiteral("number"), QString::number(i));
            item.setAttribute(QStringLiteral("name"), object.name);
            item.setAttribute(QStringLiteral("properties"), writeProperties(object.properties));
            item.setAttribute(QStringLiteral("configView"), object.configView);
            element.appendChild(item);
        }
        typesElement.appendChild(element);
    }
    root.appendChild(typesElement);

    QDomElement rightsElement = document.createElement(QStringLiteral("accessRights"));
    for (auto it = rights.cbegin(); it != rights.cend(); ++it) {
        QDomElement element = document.createElement(QStringLiteral("right"));
        element.setAttribute(QStringLiteral("type"), it.key());
        element.setAttribute(QStringLiteral("text"), it.value());
        rightsElement.appendChild(element);
    }
    root.appendChild(rightsElement);

    return document.toString(1);
}

// Appends the configuration items, then one submenu for each type whose id starts with prefix.
// parent is a handle to a shared node, so the new elements appear in the caller's tree.
// includeConfig also admits types marked as configuration only.
void QDeviceInfo::fillMenu(const QString &prefix, QDomElement parent, bool includeConfig,
                           int maskWhich, int player, bool useConfigView,
                           const QString &requiredProperty)
{
    if (parent.isNull())
        return;
    // Elements are created by the document that owns parent, so they belong to the tree they are
    // appended to.
    QDomDocument document = parent.ownerDocument();
    // A menu of live objects needs live keys, whatever player was passed.
    if (maskWhich == 1)
        player = -1;

    struct TypeEntry
    {
        QString id;
        QString name;
        bool configOnly;
    };
    QList<ConfigItem> items;
    QList<TypeEntry> types;
    {
        // Only the lists are copied here; mask, hasProperty and the other getters used below take
        // the lock themselves, so it must be free by then.
        QMutexLocker locker(&m_lock);
        if (includeConfig)
            items = m_configItems.values();
        for (auto it = m_types.cbegin(); it != m_types.cend(); ++it)
            types.append(TypeEntry {it.key(), it->name, it->configOnly});
    }

    for (const ConfigItem &item : std::as_const(items)) {
        QString object;
        // With views, an item for view "setup" and object "cam" becomes "setup." followed by the
        // key of "cam". An item with only a view gives the bare view, and one without a view is
        // left out.
        if (useConfigView) {
            object = item.view;
            if (!item.object.isEmpty() && !item.view.isEmpty())
                object += u'.' + itemKey(item.object);
        } else {
            object = itemKey(item.object);
        }
        if (object.isEmpty())
            continue;
        QDomElement element = document.createElement(QStringLiteral("item"));
        element.setAttribute(QStringLiteral("object"), object);
        element.setAttribute(QStringLiteral("text"), item.name);
        element.setAttribute(QStringLiteral("icon"), item.icon);
        parent.appendChild(element);
    }

    for (const TypeEntry &type : std::as_const(types)) {
        if (!type.id.startsWith(prefix) || (!includeConfig && type.configOnly))
            continue;
        QDomElement typeElement = document.createElement(QStringLiteral("item"));
        typeElement.setAttribute(QStringLiteral("text"), type.name);
        // Both places are filled by one call to arg, so a "%2" inside the type id would not be
        // replaced by the device name.
        if (includeConfig)
            typeElement.setAttribute(QStringLiteral("icon"),
                                     QStringLiteral("%1.%2").arg(type.id, m_name));

        const QBitArray bits = mask(type.id, maskWhich, player);
        for (qsizetype i = 0; i < bits.size(); ++i) {
            const int index = int(i);
            if (!bits.testBit(i) || !hasProperty(type.id, index, requiredProperty))
                continue;
            const QString key = objectKey(type.id, index, player);
            QString object = key;
            if (includeConfig && useConfigView) {
                // In the configuration form the object is its view followed by its key; objects
                // without a view cannot be opened there and are skipped.
                const QString view = objectConfigView(type.id, index);
                if (view.isEmpty())
                    continue;
                object = view + u'.' + key;
            }
            QDomElement element = document.createElement(QStringLiteral("item"));
            element.setAttribute(QStringLiteral("object"), object);
            element.setAttribute(QStringLiteral("text"), objectName(type.id, index));
            element.setAttribute(QStringLiteral("icon"), key);
            typeElement.appendChild(element);
        }
        // A type whose objects were all filtered out gets no empty submenu.
        if (typeElement.hasChildNodes())
            parent.appendChild(typeElement);
    }
}

// The flat counterpart of fillMenu: the objects of one type are appended directly to parent,
// without a submenu. Keys have the live form for any maskWhich, and an archive selection reads the
// first archive mask.
void QDeviceInfo::fillObjects(const QString &typeId, QDomElement parent, int maskWhich,
                              const QString &requiredProperty)
{
    if (parent.isNull())
        return;
    {
        QMutexLocker locker(&m_lock);
        if (!m_types.contains(typeId))
            return;
    }
    QDomDocument document = parent.ownerDocument();
    const QBitArray bits = mask(typeId, maskWhich, -1);
    for (qsizetype i = 0; i < bits.size(); ++i) {
        const int index = int(i);
        // The mask decides which objects exist; the property only narrows them, and an empty one
        // lets each of them through.
        if (!bits.testBit(i) || !hasProperty(typeId, index, requiredProperty))
            continue;
        const QString key = objectKey(typeId, index, -1);
        QDomElement element = document.createElement(QStringLiteral("item"));
        element.setAttribute(QStringLiteral("object"), key);
        element.setAttribute(QStringLiteral("text"), objectName(typeId, index));
        element.setAttribute(QStringLiteral("icon"), key);
        parent.appendChild(element);
    }
}

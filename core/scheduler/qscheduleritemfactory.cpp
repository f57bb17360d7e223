/*
 * Keeps the scheduler's item types in two forms filled together: hash tables from type name to
 * factory, and an XML tree of groups from which menus are copied. A group must be added before the
 * types listed under it, and types must be registered before load, which lets their factories
 * enter command ids in a third table. Creating an item or routing a command is then a lookup
 * followed by a call to the factory or handler found.
 */
#include "core/scheduler/qscheduleritemfactory.h"

#include "core/messaging/ifmsg.h"

namespace {
const QString ItemTag = QStringLiteral("item");
const QString CategoryAttr = QStringLiteral("category");
const QString TextAttr = QStringLiteral("text");
const QString ObjectAttr = QStringLiteral("object");
const QString ConfigAttr = QStringLiteral("config");
const QString IconAttr = QStringLiteral("icon");

// The document new nodes of `target` belong to.
QDomDocument documentOf(const QDomNode &target)
{
    return target.isDocument() ? target.toDocument() : target.ownerDocument();
}
} // namespace

// m_document is declared before m_root and so is constructed first; createElement here relies on
// that member order.
QSchedulerItemFactory::QSchedulerItemFactory(IfApp *app)
    : m_app(app), m_root(m_document.createElement(ItemTag))
{ }

QSchedulerItemFactory::~QSchedulerItemFactory()
{
    // Each table entry is deleted once, so a factory may be entered under one type name only, and
    // in one of the two tables.
    for (IfSchedulerEventFactory *factory : std::as_const(m_events))
        factory->deleteThis();
    for (IfSchedulerActionFactory *factory : std::as_const(m_actions))
        factory->deleteThis();
}

QDomElement QSchedulerItemFactory::groupElement(const QString &key) const
{
    // Groups and types share the tag "item" and only their depth tells them apart, so the walk
    // stays on the direct children of the root.
    for (QDomElement group = m_root.firstChildElement(ItemTag); !group.isNull();
         group = group.nextSiblingElement(ItemTag)) {
        if (group.attribute(CategoryAttr) == key)
            return group;
    }
    return QDomElement();
}

void QSchedulerItemFactory::appendType(QDomElement group, const QString &typeName,
                                       const QString &config, const QString &text,
                                       const QString &icon)
{
    QDomElement type = m_document.createElement(ItemTag);
    type.setAttribute(ObjectAttr, typeName);
    type.setAttribute(ConfigAttr, config);
    type.setAttribute(TextAttr, text);
    type.setAttribute(IconAttr, icon);
    // QDomElement is a handle to a shared node, so appending to the by-value group changes the
    // catalogue's own tree.
    group.appendChild(type);
}

bool QSchedulerItemFactory::addGroup(const QString &key, const QString &title)
{
    QMutexLocker locker(&m_lock);
    if (!groupElement(key).isNull())
        return false;
    QDomElement group = m_document.createElement(ItemTag);
    group.setAttribute(CategoryAttr, key);
    group.setAttribute(TextAttr, title);
    m_root.appendChild(group);
    return true;
}

template<class Factory>
bool QSchedulerItemFactory::registerFactory(QHash<QString, Factory *> &table, const QString &group,
                                            const QString &typeName, Factory *factory)
{
    if (!factory)
        return false;
    QMutexLocker locker(&m_lock);
    const QDomElement groupNode = groupElement(group);
    // Both checks come before the first change, so a refusal leaves table and tree as they were
    // and the catalogue does not own the factory. One name may stand for both an event and an
    // action, since each table is checked alone.
    if (table.contains(typeName) || (!group.isEmpty() && groupNode.isNull()))
        return false;
    table.insert(typeName, factory);
    // With an empty group the type can be created by name but appears in no menu. Text and icon
    // are read once here, while fillMenu asks for kind and flag at each call.
    if (!group.isEmpty())
        appendType(groupNode, typeName, factory->configName(), factory->text(), factory->icon());
    return true;
}

bool QSchedulerItemFactory::registerEvent(const QString &group, const QString &typeName,
                                          IfSchedulerEventFactory *factory)
{
    return registerFactory(m_events, group, typeName, factory);
}

bool QSchedulerItemFactory::registerAction(const QString &group, const QString &typeName,
                                           IfSchedulerActionFactory *factory)
{
    return registerFactory(m_actions, group, typeName, factory);
}

bool QSchedulerItemFactory::fillMenu(QDomNode target, const QString &group, int kind)
{
    if (target.isNull())
        return false;
    QDomDocument document = documentOf(target);
    QMutexLocker locker(&m_lock);
    for (QDomElement groupNode = m_root.firstChildElement(ItemTag); !groupNode.isNull();
         groupNode = groupNode.nextSiblingElement(ItemTag)) {
        if (!group.isEmpty() && groupNode.attribute(CategoryAttr) != group)
            continue;
        // The false copies the group element with its attributes but without its children; the
        // types that pass the test below are added one by one.
        QDomNode copy = document.importNode(groupNode, false);
        for (QDomElement type = groupNode.firstChildElement(ItemTag); !type.isNull();
             type = type.nextSiblingElement(ItemTag)) {
            const QString typeName = type.attribute(ObjectAttr);
            bool listed = false;
            if (kind == IfSchedulerEventFactory::KindEvent
                || kind == IfSchedulerEventFactory::KindCondition) {
                IfSchedulerEventFactory *factory = m_events.value(typeName);
                // The factory's kind is a bit mask, so a type with both the event and the
                // condition bit is listed for either. The kind argument must equal one of the
                // constants; any other value lists nothing.
                listed = factory && (factory->kind() & kind) != 0 && factory->flag();
            } else if (kind == IfSchedulerActionFactory::KindAction) {
                IfSchedulerActionFactory *factory = m_actions.value(typeName);
                listed = factory && factory->flag();
            }
            if (listed)
                copy.appendChild(document.importNode(type, false));
        }
        // A group left with no listed type is dropped, and the result is true even if that drops
        // them all.
        if (copy.hasChildNodes())
            target.appendChild(copy);
    }
    return true;
}

IfSchedulerAction *QSchedulerItemFactory::createAction(const QString &typeName,
                                                       IfSchedulerItemObserver *observer,
                                                       IfSettings *settings,
                                                       IfTaskScheduler *scheduler,
                                                       const QString &name)
{
    QMutexLocker locker(&m_lock);
    IfSchedulerActionFactory *factory = m_actions.value(typeName);
    return factory ? factory->create(observer, settings, scheduler, name) : nullptr;
}

IfSchedulerEvent *QSchedulerItemFactory::createEvent(const QString &typeName,
                                                     IfSchedulerItemObserver *observer,
                                                     IfSettings *settings,
                                                     IfTaskScheduler *scheduler,
                                                     const QString &name)
{
    QMutexLocker locker(&m_lock);
    IfSchedulerEventFactory *factory = m_events.value(typeName);
    return factory ? factory->create(observer, settings, scheduler, name) : nullptr;
}

bool QSchedulerItemFactory::dispatchCommand(IfCmd *command, QString &taskName, QString &itemName)
{
    if (!command)
        return false;
    QMutexLocker locker(&m_lock);
    // An id that was never registered gives a null handler and false, with taskName and itemName
    // untouched.
    IfSchedulerCmdDispatch *handler = m_dispatch.value(command->interfaceId());
    return handler && handler->dispatch(command, taskName, itemName);
}

bool QSchedulerItemFactory::registerCmdDispatch(const GUID &commandId,
                                                IfSchedulerCmdDispatch *handler)
{
    if (!handler)
        return false;
    // The lock keeps a registration from racing a dispatch in progress.
    QMutexLocker locker(&m_lock);
    // Factories built on the same IfSet and IfGet register equal ids. The later one is refused,
    // but the first can serve both, as qSchedulerDispatch only copies names out of the request. A
    // repeated load is refused in the same way.
    if (m_dispatch.contains(commandId))
        return false;
    m_dispatch.insert(commandId, handler);
    return true;
}

void QSchedulerItemFactory::load()
{
    // Copies taken under the lock; the factories are called without it
    // because they register through registerCmdDispatch.
    m_lock.lock();
    const QList<IfSchedulerEventFactory *> events = m_events.values();
    const QList<IfSchedulerActionFactory *> actions = m_actions.values();
    m_lock.unlock();
    IfSchedulerItemFactoryEx *self = this;
    for (IfSchedulerEventFactory *factory : events)
        factory->registerCommands(self);
    for (IfSchedulerActionFactory *factory : actions)
        factory->registerCommands(self);
}

void QSchedulerItemFactory::save()
{
    m_lock.lock();
    const QList<IfSchedulerEventFactory *> events = m_events.values();
    const QList<IfSchedulerActionFactory *> actions = m_actions.values();
    m_lock.unlock();
    // No entry leaves m_dispatch here, so commands are still routed after a save.
    for (IfSchedulerEventFactory *factory : events)
        factory->unregisterCommands();
    for (IfSchedulerActionFactory *factory : actions)
        factory->unregisterCommands();
}

#pragma once

#include "core/app/guid.h"
#include "core/scheduler/ifscheduler.h"

#include <QtCore/QHash>
#include <QtCore/QMutex>
#include <QtXml/QDomDocument>
#include <QtXml/QDomElement>

class IfApp;

// The catalogue of scheduler item types (IfSchedulerItemFactory) and the
// router of their configuration commands (IfSchedulerItemFactoryEx). One per
// core application, which owns it and fills it while it is built.
//
// The catalogue is a tree of "item" elements: one per group ("category",
// "text") holding one per listed type ("object", "config", "text", "icon"),
// in the order of addition. The catalogue owns every type factory registered
// with it; the dispatch table only points at them.
//
// One non-recursive lock guards the catalogue and the tables; a type
// factory's create and dispatch run under it and must not call back into
// the catalogue.
class QSchedulerItemFactory final
    : public QUnknownInterface<IfSchedulerItemFactory, IfSchedulerItemFactoryEx>
{
public:
    explicit QSchedulerItemFactory(IfApp *app);
    ~QSchedulerItemFactory() override;

    QSchedulerItemFactory(const QSchedulerItemFactory &) = delete;
    QSchedulerItemFactory &operator=(const QSchedulerItemFactory &) = delete;

    // IfSchedulerItemFactory
    bool addGroup(const QString &key, const QString &title) override;
    bool registerEvent(const QString &group, const QString &typeName,
                       IfSchedulerEventFactory *factory) override;
    bool registerAction(const QString &group, const QString &typeName,
                        IfSchedulerActionFactory *factory) override;
    bool fillMenu(QDomNode target, const QString &group, int kind) override;
    IfSchedulerAction *createAction(const QString &typeName, IfSchedulerItemObserver *observer,
                                    IfSettings *settings, IfTaskScheduler *scheduler,
                                    const QString &name) override;
    IfSchedulerEvent *createEvent(const QString &typeName, IfSchedulerItemObserver *observer,
                                  IfSettings *settings, IfTaskScheduler *scheduler,
                                  const QString &name) override;
    bool dispatchCommand(IfCmd *command, QString &taskName, QString &itemName) override;

    // IfSchedulerItemFactoryEx
    bool registerCmdDispatch(const GUID &commandId, IfSchedulerCmdDispatch *handler) override;

    // When a connection's settings are loaded: every event factory, then every
    // action factory, registers its command ids. The first registration of an
    // id holds; the dispatch table is never emptied.
    void load();
    // When they are saved: every factory's unregisterCommands.
    void save();

    IfApp *app() const { return m_app; }

private:
    // The group element of `key`; null when there is none. Lock held.
    QDomElement groupElement(const QString &key) const;
    // Lock held.
    void appendType(QDomElement group, const QString &typeName, const QString &config,
                    const QString &text, const QString &icon);
    // Enters an event or action factory in `table` and lists its type under
    // `group` (none for an empty group); false for a null factory, a type
    // already entered or an unknown group.
    template<class Factory>
    bool registerFactory(QHash<QString, Factory *> &table, const QString &group,
                         const QString &typeName, Factory *factory);

    IfApp *const m_app;
    QMutex m_lock;
    QDomDocument m_document;
    QDomElement m_root; // made by the document, never appended to it
    QHash<QString, IfSchedulerEventFactory *> m_events;
    QHash<QString, IfSchedulerActionFactory *> m_actions;
    QHash<GUID, IfSchedulerCmdDispatch *> m_dispatch;
};

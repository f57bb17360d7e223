#pragma once

#include "core/app/ifobjectmanager.h"
#include "core/app/qifptr.h"
#include "core/app/qunknownownedobject.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QMutex>
#include <QtCore/QString>

#include <utility>

// The registry of named core objects. It holds one reference to every
// registered object and drives the optional IfManagedObject face of each
// through the core's start and stop.
//
// Its own count (addRef/release) is diagnostic: the core application owns the
// registry and deletes it directly, so reaching 0 never destroys it.
// The lock guards the table only; objects, factories and IfManagedObject
// operations are called with it released, so they may use the registry.
class QCoreObjectManager final : public QUnknownOwnedObject<IfObjectManager>
{
public:
    QCoreObjectManager() = default;
    ~QCoreObjectManager() override;
    QCoreObjectManager(const QCoreObjectManager &) = delete;
    QCoreObjectManager &operator=(const QCoreObjectManager &) = delete;

    QStringList objectNames() override;
    bool hasObject(const QString &name) override;
    bool registerObject(const QString &name, IfUnknownObject *object) override;
    bool queryObject(const QString &name, const GUID &iid, void **out) override;

    // Start and stop passes: init and start in the registry's order, stop and
    // exit in the reverse order. exitObjects stops first when still started.
    void initObjects();
    void startObjects();
    void stopObjects();
    void exitObjects();

    bool isInitialised() const;
    bool isStarted() const;

    // The name without its last dot-separated section ("" for a name without a dot).
    static QString parentName(const QString &name);
    static bool isValidName(const QString &name);

private:
    using Entry = std::pair<QString, QIfPtr<IfUnknownObject>>;
    QList<Entry> snapshotLocked() const;
    QIfPtr<IfUnknownObject> findLocked(const QString &name) const;

    bool m_initialised = false;
    bool m_started = false;
    mutable QMutex m_lock;
    QHash<QString, QIfPtr<IfUnknownObject>> m_objects;
};

#pragma once

#include "core/app/ifiomanager.h"

#include <QtCore/QHash>
#include <QtCore/QMutex>

#include <atomic>

// The IO manager of the core application. Owns every allocator it holds.
// Registrations and lookups are serialised by one lock; an allocator's create
// runs outside it.
class QIoManager final : public QUnknownInterface<IfIoManager>
{
public:
    QIoManager() = default;
    ~QIoManager() override;
    QIoManager(const QIoManager &) = delete;
    QIoManager &operator=(const QIoManager &) = delete;

    QList<QByteArray> typeNames() override;
    void registerAllocator(const GUID &iid, const char *name, IfIoAllocator *allocator) override;
    bool createByName(const char *name, IfMsgBase **out) override;
    bool create(const GUID &iid, IfMsgBase **out) override;

    // The start and stop sequences mark the manager ready and not ready; creation
    // works from construction to destruction regardless.
    void init();
    void exit();
    bool isReady() const;

private:
    std::atomic<bool> m_ready {false};
    QMutex m_lock;
    QHash<GUID, IfIoAllocator *> m_byId;
    QHash<QByteArray, IfIoAllocator *> m_byName;
};

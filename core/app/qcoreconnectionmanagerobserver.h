#pragma once

// Hooks of the core connection manager, implemented by the core application:
// load after a connection profile was opened, save before it is closed. Both
// are called on the core task-scheduler thread without the manager's lock.
// Not counted; the observer outlives the manager.
class QCoreConnectionManagerObserver
{
public:
    virtual void load() = 0;
    virtual void save() = 0;

protected:
    ~QCoreConnectionManagerObserver() = default;
};

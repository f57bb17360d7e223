#pragma once

#include "core/app/ifcallback.h"

#include <atomic>

// What every callback object shares: the faces and count, the notifier it is
// registered with and the target whose member it calls (not counted; null
// once detached).
template <class T, class... ExtraFaces>
class QCoreCallbackBase : public QUnknownObject<IfCallback, IfCallbackProxy, ExtraFaces...>
{
public:
    IfNotify *source() override { return m_source.load(std::memory_order_acquire); }

protected:
    QCoreCallbackBase(IfNotify *source, T *target) : m_source(source), m_target(target) {}

    // The notifier takes the first reference. Called last by the most-derived
    // constructor, so that no notification meets a half-built object.
    void registerWithSource()
    {
        if (IfNotify *notify = source())
            notify->add(static_cast<IfCallback *>(this), 0);
    }
    // Returns once no notification of the source is running this callback.
    void unregisterFromSource()
    {
        if (IfNotify *notify = source())
            notify->remove(static_cast<IfCallback *>(this), 0);
    }
    void forgetSource() { m_source.store(nullptr, std::memory_order_release); }

    T *target() const { return m_target.load(std::memory_order_acquire); }
    void clearTarget() { m_target.store(nullptr, std::memory_order_release); }

private:
    std::atomic<IfNotify *> m_source;
    std::atomic<T *> m_target;
};

#pragma once

#include "core/app/ifunknown.h"

#include <QtCore/QtGlobal>

// A callback registered with a notifier. invoke runs on the notifying thread under
// the notifier's lock; it must not wait for a thread that needs the same notifier.
class IfCallback : public IfUnknownObject
{
public:
    static constexpr GUID IID = "{3C1E84A6-FD36-42A7-9978-11FD57B6FADE}"_guid;
    using Base = IfUnknownObject;

    virtual void invoke(int cookie, IfUnknownInterface *object, qint64 value) = 0;
};

// Observer list of an object. Uncounted: it lives exactly as long as its owner,
// and accessors hand it out without a reference. Thread-safe.
class IfNotify : public IfUnknownInterface
{
public:
    static constexpr GUID IID = "{00C0D193-F0D3-4650-BF8A-438D249619FD}"_guid;
    using Base = IfUnknownInterface;

    // Registers the pair; the same pair twice is invoked twice. Always true for a
    // callback; a null callback is refused.
    virtual bool add(IfCallback *callback, int cookie) = 0;
    // Unregisters the first entry with exactly this pair; false when none.
    // After it returns, no invoke of that entry is running on another thread.
    virtual bool remove(IfCallback *callback, int cookie) = 0;
    virtual bool clear() = 0;
};

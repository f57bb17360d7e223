#pragma once

// Callback objects made by a callback registry (QCoreCallback). IfCallback,
// the face a notifier calls, is declared with the notifier.

#include "core/app/ifnotify.h"

// The owner's handle on one callback object. Counted; the same object answers
// IfCallback (its primary face), IfCallbackProxy and, when its member runs on
// a task queue, IfTask, all with one shared count.
class IfCallbackProxy : public IfUnknownObject
{
public:
    using Base = IfUnknownObject;
    static constexpr GUID IID = "{EC475C30-66A0-45BF-82E4-A7A1068A684C}"_guid;

    // The notifier the callback was registered with (no reference).
    virtual IfNotify *source() = 0;
    // Unregisters the callback. Once it returns the member is never called
    // again and no call of it is still running on another thread. Safe from
    // any thread; the object itself lives on while a notifier entry or a
    // queued run still holds it, doing nothing.
    virtual void detach() = 0;
};

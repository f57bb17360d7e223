#pragma once

// Handlers that a device plug-in registers on its proxy observers. Not
// counted: the observer that holds a handler owns it and deletes it through
// the virtual destructor. Handlers are called on the observer's task
// scheduler thread, one call at a time per observer.

class IfMsgBase;

// Serves the commands and messages of one interface id posted to an observer.
class IfObjectProxyObserverHandler
{
public:
    virtual ~IfObjectProxyObserverHandler() = default;

    // Completes or fails a command itself, at once or later; the observer
    // does not look at the item again.
    virtual void handle(int observerId, IfMsgBase *item) = 0;
};

// Told when a stream of a served video channel changes its requested size or
// gains its first or loses its last subscriber.
class IfVideoChannelObserverHandler
{
public:
    virtual ~IfVideoChannelObserverHandler() = default;

    virtual void invoke(int observerId, int streamIndex) = 0;
};

// Told when the listeners of a served audio channel change.
class IfAudioChannelObserverHandler
{
public:
    virtual ~IfAudioChannelObserverHandler() = default;

    virtual void invoke(int observerId) = 0;
};

#pragma once

#include "core/objects/ifobjectproxyobserverhandler.h"

// Calls member(observerId, streamIndex) of its owner. The owner is not
// counted and must outlive the observer that holds the handler.
template <class Owner>
class QVideoChannelObserverHandler final : public IfVideoChannelObserverHandler
{
public:
    using Member = void (Owner::*)(int, int);

    QVideoChannelObserverHandler(Owner *owner, Member member) : m_owner(owner), m_member(member) {}

    void invoke(int observerId, int streamIndex) override
    {
        if (m_owner && m_member)
            (m_owner->*m_member)(observerId, streamIndex);
    }

private:
    Owner *const m_owner;
    const Member m_member;
};

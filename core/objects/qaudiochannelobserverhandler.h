#pragma once

#include "core/objects/ifobjectproxyobserverhandler.h"

// Calls member(observerId) of its owner. The owner is not counted and must
// outlive the observer that holds the handler.
template <class Owner>
class QAudioChannelObserverHandler final : public IfAudioChannelObserverHandler
{
public:
    using Member = void (Owner::*)(int);

    QAudioChannelObserverHandler(Owner *owner, Member member) : m_owner(owner), m_member(member) {}

    void invoke(int observerId) override
    {
        if (m_owner && m_member)
            (m_owner->*m_member)(observerId);
    }

private:
    Owner *const m_owner;
    const Member m_member;
};

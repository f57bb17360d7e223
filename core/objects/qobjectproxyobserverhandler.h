#pragma once

#include "core/app/qifptr.h"
#include "core/messaging/ifmsg.h"
#include "core/objects/ifobjectproxyobserverhandler.h"
#include "core/objects/qobjectproxyobserveraccess.h"

#include <type_traits>

// Serves the items of interface IfX with a member function of its owner,
// called as member(observerId, item as IfX). IfX may be IfCmdBase or
// IfMsgBase for a handler that takes every command or every message.
//
// An item whose sender lacks the access requirement fails with code 4 (a
// message ignores that) and goes no further; an item that does not answer
// IfX is cancelled (code 3). The owner is not counted and must outlive the
// observer that holds the handler.
template <class Owner, class IfX>
class QObjectProxyObserverHandler final : public IfObjectProxyObserverHandler
{
    static_assert(std::is_base_of_v<IfMsgBase, IfX>);

public:
    using Member = void (Owner::*)(int, IfX *);

    QObjectProxyObserverHandler(Owner *owner, Member member,
                                const QObjectProxyObserverAccess &access = {})
        : m_access(access), m_owner(owner), m_member(member)
    {}

    void handle(int observerId, IfMsgBase *item) override
    {
        if (!item)
            return;
        if (!checkAccess(item)) {
            item->fail(QCmdResult::PermissionDenied);
            return;
        }
        const auto face = QIfPtr<IfX>::query(item);
        if (!face || !m_owner || !m_member) {
            item->cancel();
            return;
        }
        (m_owner->*m_member)(observerId, face.get());
    }

    bool checkAccess(IfMsgBase *item) const { return m_access.grants(item); }
    const QObjectProxyObserverAccess &access() const { return m_access; }

private:
    const QObjectProxyObserverAccess m_access;
    Owner *const m_owner;
    const Member m_member;
};

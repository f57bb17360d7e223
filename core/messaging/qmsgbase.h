#pragma once

#include "core/app/qifptr.h"
#include "core/messaging/ifmsg.h"

#include <type_traits>

// Base of every message: reference count, context and peer address. IfX is the
// concrete interface, derived from IfMsgBase (through IfMsg for ordinary messages,
// or directly for a message type with operations of its own). queryInterface
// answers IfX and every interface it derives from up to IfUnknownObject.
// A message has no state: it is always pending and ignores result changes.
template<class IfX> class QMsgBase : public QUnknownObject<IfX>
{
    static_assert(std::is_base_of_v<IfMsgBase, IfX>);

public:
    const GUID &interfaceId() const override { return IfX::IID; }
    const char *typeName() const override { return nullptr; }

    bool setContext(IfUnknownObject *context) override
    {
        if (m_context)
            return false;
        m_context = context;
        return true;
    }
    IfUnknownObject *context() const override { return m_context.get(); }

    bool setPeerAddress(const QString &address) override
    {
        if (!m_peerAddress.isEmpty())
            return false;
        m_peerAddress = address;
        return true;
    }
    QString peerAddress() const override { return m_peerAddress; }

    bool isCommand() const override { return false; }
    bool isPending() const override { return true; }
    void cancel() override { }
    void fail(int) override { }
    void complete(bool) override { }

protected:
    QMsgBase() = default;

private:
    QIfPtr<IfUnknownObject> m_context;
    QString m_peerAddress;
};

#pragma once

#include "core/app/qifptr.h"
#include "core/app/qnotify.h"
#include "core/messaging/ifmsg.h"

#include <atomic>
#include <type_traits>

// Base of every command: notifier, result code, reference count, context and
// peer address. queryInterface answers IfX, IfCmd, IfCmdBase, IfMsgBase and
// IfUnknownObject.
//
// The result code leaves 0 exactly once, by one atomic compare-and-set; the
// winner fires the notifier synchronously on its own thread (no object, value 0),
// later attempts are ignored silently. Whoever changes the result holds a
// reference for the call, so the command outlives its notification.
template<class IfX> class QCmdBase : public QUnknownObject<IfX>
{
    static_assert(std::is_base_of_v<IfCmd, IfX>);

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

    bool isCommand() const override { return true; }
    bool isPending() const override { return resultCode() == QCmdResult::Pending; }
    void cancel() override { changeResult(QCmdResult::Cancelled); }
    void fail(int code) override { changeResult(code); }
    void complete(bool succeeded) override
    {
        changeResult(succeeded ? QCmdResult::Succeeded : QCmdResult::Failed);
    }

    IfNotify *notifier() override { return &m_notify; }
    int resultCode() const override { return m_result.load(std::memory_order_acquire); }
    bool isFinished() const override { return resultCode() != QCmdResult::Pending; }
    bool isSucceeded() const override { return resultCode() == QCmdResult::Succeeded; }

protected:
    QCmdBase() = default;

private:
    void changeResult(int code)
    {
        int expected = QCmdResult::Pending;
        if (!m_result.compare_exchange_strong(expected, code, std::memory_order_acq_rel,
                                              std::memory_order_acquire))
            return;
        m_notify.notify(nullptr, 0);
    }

    // Destroyed last: observers are released after everything else.
    QNotify m_notify;
    std::atomic<int> m_result {QCmdResult::Pending};
    QIfPtr<IfUnknownObject> m_context;
    QString m_peerAddress;
};

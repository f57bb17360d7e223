#pragma once

// Fakes shared by the object proxy tests: a provider that records what it is
// given, a notification counter and small command and message types.

#include "core/app/ifframe.h"
#include "core/app/ifnotify.h"
#include "core/app/qifptr.h"
#include "core/messaging/qcmd.h"
#include "core/messaging/qmsg.h"
#include "core/objects/ifobjectproxyobserver.h"
#include "core/objects/ifposeventnotify.h"
#include "tests/core/fakeapp.h"
#include "tests/core/recordingprovider.h"

#include <QtCore/QMutex>
#include <QtCore/QString>

#include <vector>

namespace objecttest {

struct EmptyRecord
{
    static const QMsgRecordDesc &recordDesc();
};

KIV_COMMAND_TYPE(QTestCmd, IfTestCmd, EmptyRecord, EmptyRecord,
                 "{6A0C71F2-1B0E-4C61-9E52-2D0F5B9C1A01}"_guid, "TestCmd")
KIV_MESSAGE_TYPE(QTestMsg, IfTestMsg, EmptyRecord, "{6A0C71F2-1B0E-4C61-9E52-2D0F5B9C1A02}"_guid,
                 "TestMsg")

class QTestPosEventNotify : public QMsg<QPosEventNotifyData, IfPosEventNotify>
{
public:
    const char *typeName() const override { return "PosEventNotify"; }
};

// A new item with one reference held by the returned pointer.
template <class T>
QIfPtr<T> make()
{
    return QIfPtr<T>(new T);
}

// Counts notifications and keeps what each one carried. Thread-safe.
class Counter : public QUnknownObject<IfCallback>
{
public:
    void invoke(int, IfUnknownInterface *object, qint64 value) override
    {
        QMutexLocker locker(&m_lock);
        m_objects.push_back(object);
        m_values.push_back(value);
    }

    int count() const
    {
        QMutexLocker locker(&m_lock);
        return int(m_values.size());
    }
    std::vector<qint64> values() const
    {
        QMutexLocker locker(&m_lock);
        return m_values;
    }
    IfUnknownInterface *lastObject() const
    {
        QMutexLocker locker(&m_lock);
        return m_objects.empty() ? nullptr : m_objects.back();
    }

private:
    mutable QMutex m_lock;
    std::vector<IfUnknownInterface *> m_objects;
    std::vector<qint64> m_values;
};

// Registers a new counter with the notifier for the counter's lifetime.
class Watch
{
public:
    explicit Watch(IfNotify *notifier) : m_notifier(notifier), m_counter(new Counter)
    {
        m_notifier->add(m_counter, 0);
    }
    ~Watch() { m_notifier->remove(m_counter, 0); }
    Watch(const Watch &) = delete;
    Watch &operator=(const Watch &) = delete;

    Counter *operator->() const { return m_counter.get(); }

private:
    IfNotify *m_notifier;
    QIfPtr<Counter> m_counter;
};

using kivtest::RecordingProvider;

// The UTF-16 text of a format-21 frame, without the terminating zero.
inline QString frameText(IfFrame *frame)
{
    if (!frame || frame->size() < 2)
        return QString();
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(frame->data()),
                              frame->size() / 2 - 1);
}

} // namespace objecttest

#pragma once

// Helpers shared by the device description and device manager tests.

#include "core/app/ifnotify.h"
#include "core/app/qcoretaskscheduler.h"
#include "core/objects/ifdeviceinfo.h"
#include "tests/core/manualscheduler.h"
#include "tests/support/kivtest.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QMutex>
#include <QtCore/QStringList>
#include <QtCore/QThread>
#include <QtXml/QDomDocument>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

// Readable strings in failure messages; internal linkage, so each test file
// has its own copy.
static inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace devicetest {

// Records every notification with the time it arrived; safe from any thread.
// The name of a description is read during the call, while it is still alive.
// With a virtual clock, times are that clock's and waiting moves it; without
// one, times are real and waiting pumps the event loop.
class NotifyRecorder : public QUnknownObject<IfCallback>
{
public:
    explicit NotifyRecorder(kivtest::ManualScheduler *clock) : m_virtual(clock) { m_clock.start(); }

    struct Event
    {
        IfUnknownInterface *object;
        QString name;
        qint64 value;
        qint64 atMs;
    };

    
    void invoke(int, IfUnknownInterface *object, qint64 value) override
    {
        QString name;
        if (const QIfPtr<IfDeviceInfo> info = QIfPtr<IfDeviceInfo>::query(object))
            name = info->name();
        QMutexLocker locker(&m_lock);
        m_events.append(Event {object, name, value, now()});
    }

    QList<Event> events() const
    {
        QMutexLocker locker(&m_lock);
        return m_events;
    }
    QList<qint64> values() const
    {
        QList<qint64> out;
        for (const Event &e : events())
            out.append(e.value);
        return out;
    }
    qsizetype count() const
    {
        QMutexLocker locker(&m_lock);
        return m_events.size();
    }
    bool waitFor(qsizetype n, int timeoutMs = 5000) const
    {
        if (m_virtual)
            return m_virtual->advanceUntil([&] { return count() >= n; }, timeoutMs);
        return kivtest::waitUntil([&] { return count() >= n; }, timeoutMs);
    }
    void clear()
    {
        QMutexLocker locker(&m_lock);
        m_events.clear();
    }
    qint64 now() const { return m_virtual ? m_virtual->now() : m_clock.elapsed(); }

private:
    kivtest::ManualScheduler *m_virtual = nullptr;
    mutable QMutex m_lock;
    QList<Event> m_events;
    QElapsedTimer m_clock;
};

// The deferred notifications run on a virtual clock that the test moves.
class SchedulerTest : public ::testing::Test
{
protected:
    static constexpr qint64 Delay = 40;

    void TearDown() override { scheduler.clear(); }

    // Moves the clock by `ms`, running whatever falls due on the way.
    void settle(qint64 ms = 3 * Delay) { scheduler.advance(ms); }

    kivtest::ManualScheduler scheduler;
};

inline QString maskText(const QBitArray &bits)
{
    QString text;
    for (qsizetype i = 0; i < bits.size(); ++i)
        text += bits.testBit(i) ? u'1' : u'0';
    return text;
}

inline QBitArray bitsFrom(const char *text)
{
    const QString s = QString::fromLatin1(text);
    QBitArray bits(s.size());
    for (qsizetype i = 0; i < s.size(); ++i)
        bits.setBit(i, s.at(i) == u'1');
    return bits;
}

// One line per element: tag(attr=value,...) with sorted attributes and the
// children in braces; the element's own order of children is kept. Plain
// strings so that a failing comparison prints readably.
inline std::string dump(const QDomElement &element)
{
    QStringList attributes;
    const QDomNamedNodeMap map = element.attributes();
    for (int i = 0; i < map.count(); ++i) {
        const QDomAttr attr = map.item(i).toAttr();
        attributes.append(attr.name() + u'=' + attr.value());
    }
    attributes.sort();
    std::string out = (element.tagName() + u'(' + attributes.join(u',') + u')').toStdString();
    std::string children;
    for (QDomElement child = element.firstChildElement(); !child.isNull();
         child = child.nextSiblingElement())
        children += (children.empty() ? "" : " ") + dump(child);
    if (!children.empty())
        out += '{' + children + '}';
    return out;
}

// The children of a menu parent, dumped one by one.
inline std::vector<std::string> dumpChildren(const QDomElement &parent)
{
    std::vector<std::string> out;
    for (QDomElement child = parent.firstChildElement(); !child.isNull();
         child = child.nextSiblingElement())
        out.push_back(dump(child));
    return out;
}

} // namespace devicetest

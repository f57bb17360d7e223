#pragma once

// Fakes shared by the archive playback tests: a scheduler that runs tasks on
// the test's thread under a manual clock, a core archive over test streams
// and a connection manager that only signals.

#include "core/app/iftask.h"
#include "core/app/qifptr.h"
#include "core/app/qnotify.h"
#include "core/objects/ifarchive.h"
#include "tests/client/app/fakeconnectionmanager.h"

#include <QtCore/QLocale>
#include <QtCore/QObject>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

namespace archivetest {

// Runs executed tasks at once (as if the caller were on its thread), keeps
// posted and scheduled ones until the test runs them. `now` is the clock the
// test hands to the player; running a scheduled task first moves it to the
// task's due time. Single-threaded.
class InlineScheduler : public QUnknownInterface<IfTaskScheduler>
{
public:
    struct Timed
    {
        qint64 delay;
        qint64 due;
        QIfPtr<IfTask> task;
    };

    bool isConcurrent() override { return false; }
    bool execute(IfTask *task) override
    {
        QIfPtr<IfTask> hold(task);
        task->run();
        return true;
    }
    bool post(IfTask *task) override
    {
        posted.emplace_back(task);
        return true;
    }
    bool schedule(qint64 delayMs, IfTask *task) override
    {
        timed.push_back({delayMs, now + delayMs, QIfPtr<IfTask>(task)});
        return true;
    }

    // Runs the posted tasks in order, also those they post.
    int runPosted()
    {
        int runs = 0;
        while (!posted.empty()) {
            QIfPtr<IfTask> task = std::move(posted.front());
            posted.erase(posted.begin());
            task->run();
            ++runs;
        }
        return runs;
    }
    // Moves the clock to the earliest due task (never back) and runs it.
    bool runNextTimed(qint64 lateByMs = 0)
    {
        if (timed.empty())
            return false;
        auto it = std::min_element(timed.begin(), timed.end(),
                                   [](const Timed &a, const Timed &b) { return a.due < b.due; });
        Timed entry = std::move(*it);
        timed.erase(it);
        now = std::max(now, entry.due + lateByMs);
        entry.task->run();
        return true;
    }

    qint64 now = 50000;
    std::vector<QIfPtr<IfTask>> posted;
    std::vector<Timed> timed;
};

// A reader whose second stream is the given stream.
class FakeReader : public QUnknownInterface<IfArchiveReader>
{
public:
    explicit FakeReader(IfMediaStream *stream, QString name = QString())
        : m_stream(stream), m_name(std::move(name))
    { }

    QString name() override { return m_name; }
    void setTimeRange(qint64 begin, qint64 end) override
    {
        m_begin = begin;
        m_end = end;
        ++rangeCalls;
        m_notify.notify(nullptr, 0);
    }
    qint64 begin() override { return m_begin; }
    qint64 end() override { return m_end; }
    IfNotify *rangeNotify() override { return &m_notify; }
    IfMediaStream *secondStream() override { return m_stream; }
    IfMediaStream *firstStream() override { return nullptr; }
    bool addSecondMember(IfMediaStream *) override { return false; }
    bool removeSecondMember(IfMediaStream *) override { return false; }
    bool addFirstMember(IfMediaStream *) override { return false; }
    bool removeFirstMember(IfMediaStream *) override { return false; }
    bool addStream(IfMediaStream *) override { return false; }
    bool removeStream(IfMediaStream *) override { return false; }

    int rangeCalls = 0;

private:
    IfMediaStream *m_stream;
    QString m_name;
    qint64 m_begin = 0;
    qint64 m_end = 0;
    QNotify m_notify;
};

class FakeArchive : public QUnknownInterface<IfArchive>
{
public:
    std::vector<IfArchiveReader *> readers;

    int count() override { return int(readers.size()); }
    IfArchiveReader *reader(int index) override
    {
        return index >= 0 && index < count() ? readers[std::size_t(index)] : nullptr;
    }
};

// Only the signal matters to the archive; the state stays "disconnected".
using FakeConnection = connfake::ConnectionManager;

// Sets TZ (and the default locale, when given) for the guard's life.
class ScopedZone
{
public:
    explicit ScopedZone(const char *zone, const QLocale &locale = QLocale::c())
        : m_oldLocale(QLocale())
    {
        if (const char *old = std::getenv("TZ"))
            m_old = old;
        ::setenv("TZ", zone, 1);
        ::tzset();
        QLocale::setDefault(locale);
    }
    ~ScopedZone()
    {
        if (m_old)
            ::setenv("TZ", m_old->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
        QLocale::setDefault(m_oldLocale);
    }

private:
    std::optional<std::string> m_old;
    QLocale m_oldLocale;
};

} // namespace archivetest

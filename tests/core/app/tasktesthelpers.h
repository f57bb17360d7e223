#pragma once

// Small tasks and a thread-safe run log shared by the task tests.

#include "core/app/iftask.h"
#include "core/app/qifptr.h"

#include <QtCore/QMutex>
#include <QtCore/QThread>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

namespace tasktest {

// Names of the tasks in the order they ran, from any thread.
class RunLog
{
public:
    void add(const std::string &name)
    {
        QMutexLocker locker(&m_lock);
        m_names.push_back(name);
    }
    std::vector<std::string> names() const
    {
        QMutexLocker locker(&m_lock);
        return m_names;
    }
    std::size_t size() const
    {
        QMutexLocker locker(&m_lock);
        return m_names.size();
    }

private:
    mutable QMutex m_lock;
    std::vector<std::string> m_names;
};

// Records its name and thread on every run; may run an action first.
class NamedTask : public QUnknownObject<IfTask>
{
public:
    NamedTask(RunLog *log, std::string name) : m_log(log), m_name(std::move(name)) {}

    void run() override
    {
        lastThread = QThread::currentThread();
        if (action)
            action();
        if (m_log)
            m_log->add(m_name);
    }

    const std::string &name() const { return m_name; }

    std::function<void()> action;
    std::atomic<QThread *> lastThread{nullptr};

private:
    RunLog *m_log;
    std::string m_name;
};

inline QIfPtr<NamedTask> makeTask(RunLog *log, const std::string &name)
{
    return QIfPtr<NamedTask>(new NamedTask(log, name));
}

} // namespace tasktest

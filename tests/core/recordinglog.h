#pragma once

// A log for tests that keeps what is written to it.

#include "core/app/ifapplog.h"

#include <QtCore/QMutex>
#include <QtCore/QStringList>

namespace kivtest {

// Keeps every line as "id|address|message"; a failed check is kept as a line
// with an empty id and the address "Core". Everything else does nothing.
// Safe from any thread.
class RecordingLog final : public QUnknownInterface<IfAppLog>
{
public:
    QStringList lines() const;
    // Lines whose id is `id`, as "message".
    QStringList messages(const QString &id) const;
    void clear();

    void setFilter(IfAppLogFilter *) override { }
    bool hasNotificationReceiver() override { return false; }
    void setNotificationReceiver(IfAppLogNotificationReceiver *) override { }
    void setTrace(bool) override { }
    void trace(const char *, const char *, const char *) override { }
    bool trace() override { return false; }
    void write(const QString &message, const QString &id, const QString &address) override;
    void write(const char *message, const char *id, const char *address) override;
    bool check(bool condition, const char *message) override;
    void notifyMessage(const QString &, const QString &) override { }
    void notifyConfigurationChanged(const QString &, IfMsgBase *, const QString &,
                                    const QString &) override
    { }
    void notifyEvent(const QString &, const QString &, qint32, qint32) override { }
    void initNotification(QCoreNotification *, qint32, qint32) override { }
    void postNotification(QCoreNotification *) override { }
    qint32 lines(QStringList &out, qint32 from) override;
    IfNotify *notifier() override { return nullptr; }
    QString logDir() override { return {}; }

private:
    mutable QMutex m_lock;
    QStringList m_lines;
};

} // namespace kivtest

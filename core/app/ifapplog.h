#pragma once

#include "core/app/guid.h"
#include "core/app/ifunknown.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QtGlobal>

class IfNotify;
class IfMsgBase;

// A structured notification record, handed by pointer to the notification
// receiver. The log fills it with IfAppLog::initNotification; whoever posts it
// keeps ownership.
struct QCoreNotification
{
    quint64 reserved = 0;       // left to whoever fills the record
    qint64 firstTime = 0;       // ms since 1970 UTC
    qint64 secondTime = 0;      // read from the clock right after firstTime
    qint64 firstLocalTime = 0;  // firstTime as local wall-clock ms (QCoreTimeUtils::utcToLocalMSecs)
    qint64 secondLocalTime = 0; // secondTime the same way
    QString info1;
    QString info2;
    qint32 id = -1;
    QString source;
    QString details;
    qint32 level = 0;
    qint32 kind = 0;
    QString text;
    qint32 param1 = 0;
    qint32 param2 = 0;
    qint32 param3 = 0;
    qint32 param4 = 0;
    QString info3;
};

// Drops log lines: a line is written only when accept answers true.
// Called under the log's lock on the writing thread; it may call back into the log.
class IfAppLogFilter
{
public:
    virtual bool accept(const QString &message, const QString &id, const QString &address) = 0;

protected:
    ~IfAppLogFilter() = default;
};

// Receiver of notification records, installed by a core plug-in. The record
// belongs to the log and is valid only during receive; copy what you keep.
class IfAppLogNotificationReceiver : public IfUnknownInterface
{
public:
    using Base = IfUnknownInterface;
    static constexpr GUID IID = "{0FA55BA5-1E65-4541-BC17-D1451820A06F}"_guid;

    virtual void receive(QCoreNotification *record) = 0;
};

// The text of a message's context object, used as the details of a
// "configuration changed" record. A context that does not answer it has none.
class IfAppLogContext : public IfUnknownObject
{
public:
    using Base = IfUnknownObject;
    static constexpr GUID IID = "{12162C97-A2F6-4403-939F-8863C7092C43}"_guid;

    virtual QString text() = 0;
};

// The core log, reached through IfApp::log.
//
// A line is "hh:mm:ss dd.MM.yyyy | id | address | message" with CR LF; the core's
// own lines have an empty id and the address "Core". Lines go to a ring of four
// files, to a memory list of the last 100 lines and to the debug (or standard)
// output.
//
// Lifetime: owned by the core application, not counted; queryInterface adds nothing.
// Threading: every operation may be called from any thread and is serialised by
// one recursive lock; the notifier fires after the lock is released, on the
// writing thread.
class IfAppLog : public IfUnknownInterface
{
public:
    using Base = IfUnknownInterface;
    static constexpr GUID IID = "{9A899A5A-ECC8-4101-AB78-00635AE41E6D}"_guid;

    // The filter is not owned; null removes it.
    virtual void setFilter(IfAppLogFilter *filter) = 0;
    virtual bool hasNotificationReceiver() = 0;
    // Not owned; setting one hands it every queued record (oldest first) on
    // this thread. Null makes later records queue again (at most 250).
    virtual void setNotificationReceiver(IfAppLogNotificationReceiver *receiver) = 0;

    virtual void setTrace(bool on) = 0;
    // Writes like the 8-bit write, but only while the trace switch is on.
    virtual void trace(const char *message, const char *id, const char *address) = 0;
    virtual bool trace() = 0;

    // Writes one line per line of the message (split at LF or CR LF).
    virtual void write(const QString &message, const QString &id, const QString &address) = 0;
    // The same with zero-terminated 8-bit texts (Latin-1); null counts as empty.
    virtual void write(const char *message, const char *id, const char *address) = 0;
    // True writes nothing; false writes the message with the address "Core"
    // and answers false.
    virtual bool check(bool condition, const char *message) = 0;

    virtual void notifyMessage(const QString &source, const QString &text) = 0;
    virtual void notifyConfigurationChanged(const QString &source, IfMsgBase *message,
                                            const QString &text, const QString &details) = 0;
    virtual void notifyEvent(const QString &source, const QString &text, qint32 kind,
                             qint32 level) = 0;
    // Fills a record for posting: texts empty, both times now, id -1, the four
    // integers 0; the reserved field is untouched.
    virtual void initNotification(QCoreNotification *record, qint32 kind, qint32 level) = 0;
    // Writes the record's text as a line (id "CSNotification", address = source)
    // and delivers or queues it. The caller keeps its record.
    virtual void postNotification(QCoreNotification *record) = 0;

    // Appends every kept line whose running number is at least `from` and
    // answers the running number of the next line. A viewer polls with the
    // value it got last time and receives only new lines.
    virtual qint32 lines(QStringList &out, qint32 from) = 0;
    // Fires with no object and 0 after each write; no reference.
    virtual IfNotify *notifier() = 0;
    // Absolute path of the log folder.
    virtual QString logDir() = 0;
};

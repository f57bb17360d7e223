/*
 * Formats messages into dated lines and hands each line to a bounded list in memory, to the
 * current file of a small rotating set, and to stdout or the debug output. Opening and rotating
 * choose the file; names found unfit are collected as pending notes, which become ordinary log
 * lines after the attempt to open a file. One recursive mutex guards the file, the lines, the
 * queue and the installed filter and receiver, and the private helpers expect it to be held.
 * Notification records are logged as text first, then go to the receiver or wait in a queue until
 * one is installed.
 */
#include "core/app/qcorelog.h"

#include "core/app/ifmsgbase.h"
#include "core/app/qcoreprivatefile.h"
#include "core/app/qcoretimeutils.h"
#include "core/app/qifptr.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QDebug>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <unistd.h>

namespace {
const QString CoreAddress = QStringLiteral("Core");
const QString NotificationId = QStringLiteral("CSNotification");
} // namespace

QCoreLog::QCoreLog(bool echo, const QString &folder) : m_echo(echo)
{
    setLogPath(folder);
}

QCoreLog::~QCoreLog()
{
    QMutexLocker locker(&m_lock);
    closeFile();
    m_queue.clear();
}

void QCoreLog::setLogPath(const QString &folder, bool defaultFolder)
{
    QMutexLocker locker(&m_lock);
    const QString path = folder.isEmpty()
                             ? QCoreApplication::applicationDirPath() + QStringLiteral("/logs")
                             : QFileInfo(folder).absoluteFilePath();
    // Must run before m_folder is replaced: a new folder starts with no names reported, while
    // setting the same folder again does not repeat its warnings.
    if (m_folder.absolutePath() != path)
        m_refused.clear();
    m_folder = QDir(path);
    // Log lines name recorders and logins: the files of older runs are
    // tightened here, new files (and a missing folder) are made private on
    // opening. A folder a person named (it may be /tmp or a home folder) is
    // not ours: only our own file names are tightened there.
    QStringList ours;
    for (int i = 1; i <= m_fileCount; ++i)
        ours.append(QStringLiteral("log%1.txt").arg(i));
    const bool own = defaultFolder || folder.isEmpty();
    if (!QCorePrivateFile::tighten(path, own ? QStringList {QStringLiteral("log*.txt")} : ours,
                                   0, own))
        qWarning("Core log: cannot make %s private", qPrintable(path));
    // The file is opened before the notes are written, so warnings found while looking for a
    // usable name land in the newly opened file. The notifier fires only after the unlock, and
    // only if lines were added.
    openLogFile();
    const bool noted = writeNotes();
    locker.unlock();
    if (noted)
        m_notify.notify(nullptr, 0);
}

void QCoreLog::setLogSize(qint64 bytes)
{
    QMutexLocker locker(&m_lock);
    m_logSize = bytes;
}

qint64 QCoreLog::logSize() const
{
    QMutexLocker locker(&m_lock);
    return m_logSize;
}

QString QCoreLog::fileName(int index) const
{
    return m_folder.filePath(QStringLiteral("log%1.txt").arg(index));
}

// Leaves m_file null, which is how appendLine and write recognise that there is no file to use.
void QCoreLog::closeFile()
{
    if (m_file)
        m_file->close();
    m_file.reset();
}

// Only queues the text in m_notes, because callers are in the middle of choosing or opening a
// file. A public method that can lead here has to call writeNotes afterwards. Recording a name in
// m_refused before the next one is tested also drops duplicates within one call.
void QCoreLog::refuse(const QStringList &names)
{
    QStringList fresh;
    for (const QString &name : names) {
        if (!m_refused.contains(name)) {
            m_refused.append(name);
            fresh.append(QDir::toNativeSeparators(name));
        }
    }
    if (fresh.isEmpty())
        return;
    // A folder others can write may hold a link planted at a log file name:
    // following it would append to (and at rotation empty) any file of the
    // user.
    const QString text = QStringLiteral("Log file left alone and not written, a link or no file "
                                        "of its own: %1")
                             .arg(fresh.join(QStringLiteral(", ")));
    qWarning("Core log: %s", qPrintable(text));
    m_notes.append(text);
}

// The result is in ascending order; openLogFile and rotate rely on that to find the newest file,
// the next index and the oldest file.
QList<int> QCoreLog::usableIndexes()
{
    QList<int> usable;
    QStringList foreign;
    for (int i = 1; i <= m_fileCount; ++i) {
        if (QCorePrivateFile::isForeignEntry(fileName(i)))
            foreign.append(fileName(i));
        else
            usable.append(i);
    }
    refuse(foreign);
    return usable;
}

bool QCoreLog::openCurrent(bool truncate)
{
    const QString name = fileName(m_index);
    const int fd = QCorePrivateFile::openForAppend(name, truncate);
    if (fd < 0) {
        // Saved at once, since the logging calls below may change errno.
        const int error = errno;
        // Put there since the look.
        if (error == ELOOP || error == EMLINK || error == EISDIR || error == EINVAL)
            refuse({name});
        else
            qWarning("Core log: cannot open %s: %s", qPrintable(name), std::strerror(error));
        return false;
    }
    auto file = std::make_unique<QFile>();
    // The handle belongs to the QFile only when this open succeeds; on failure it has to be closed
    // by hand.
    if (!file->open(fd, QIODevice::WriteOnly | QIODevice::Append, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    m_file = std::move(file);
    return true;
}

bool QCoreLog::openLogFile()
{
    closeFile();
    const QList<int> usable = usableIndexes();
    if (usable.isEmpty())
        return false;
    // A restarted program continues in the newest file of the previous run.
    m_index = quint8(usable.first());
    // Searches from the highest index down for an existing file. With usable indexes 1, 2, 4 and
    // only log1 and log2 on disk, 4 is passed over and 2 is chosen. Index 1 needs no test, because
    // the first usable index is already the default.
    for (auto it = usable.crbegin(); it != usable.crend() && *it >= 2; ++it) {
        if (QFile::exists(fileName(*it))) {
            m_index = quint8(*it);
            break;
        }
    }
    return openCurrent(false);
}

// Moves on to the next usable index while there is one, and otherwise shifts the files down. From
// index 2 with all four usable, log3 is opened empty. From index 4, log1 is removed, log2 to log4
// become log1 to log3, and a new log4 is opened. If 2 is foreign, the shift is 3 to 1 and 4 to 3.
// Returns false, with the file closed, when no name is usable or opening fails.
bool QCoreLog::rotate()
{
    closeFile();
    const QList<int> usable = usableIndexes();
    const auto next = std::find_if(usable.cbegin(), usable.cend(),
                                   [this](int index) { return index > m_index; });
    if (next != usable.cend()) {
        m_index = quint8(*next);
    } else {
        if (usable.isEmpty())
            return false;
        // The oldest file goes; the others move down, so the last one is new.
        // Only regular files move: a link met meanwhile stays where it is.
        QStringList foreign;
        if (!QCorePrivateFile::removeFile(fileName(usable.first())))
            foreign.append(fileName(usable.first()));
        // Ascending order matters: each rename goes to the name that the removal or the previous
        // rename has just vacated.
        for (qsizetype k = 0; k + 1 < usable.size(); ++k) {
            if (!QCorePrivateFile::renameFile(fileName(usable.at(k + 1)), fileName(usable.at(k)))) {
                // A failed rename does not say which of the two names was the obstacle, so both
                // are examined and only foreign entries are reported.
                for (const int index : {usable.at(k), usable.at(k + 1)}) {
                    if (QCorePrivateFile::isForeignEntry(fileName(index)))
                        foreign.append(fileName(index));
                }
            }
        }
        refuse(foreign);
        m_index = quint8(usable.last());
    }
    return openCurrent(true);
}

// Tells the caller whether lines were added, so that setLogPath can decide whether to notify.
// write ignores the result because it notifies in any case.
bool QCoreLog::writeNotes()
{
    if (m_notes.isEmpty())
        return false;
    for (const QString &note : std::as_const(m_notes))
        appendLine(formatLine(QString(), CoreAddress, note));
    m_notes.clear();
    return true;
}

void QCoreLog::appendLine(const QString &line)
{
    m_lines.append(line);
    // Drops the oldest line beyond the limit and counts it, so that m_dropped plus the list
    // position stays a stable line number. After 130 lines, m_dropped is 30 and the list holds
    // numbers 30 to 129.
    if (m_lines.size() > m_lineLimit) {
        m_lines.removeFirst();
        ++m_dropped;
    }
    const QByteArray bytes = toLatin1Lossy(line);
    if (m_file)
        m_file->write(bytes);
    // stdout receives the same bytes as the file, line end included. qDebug ends the line itself,
    // so the trailing "\r\n" is trimmed there.
    if (m_echo)
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    else
        qDebug().noquote() << line.trimmed();
}

QByteArray QCoreLog::toLatin1Lossy(const QString &text)
{
    QByteArray out;
    out.reserve(text.size());
    for (auto it = text.cbegin(); it != text.cend(); ++it) {
        const QChar c = *it;
        if (c.unicode() < 0x100) {
            out.append(char(c.unicode()));
        } else {
            // One question mark per character, also for a surrogate pair.
            if (c.isHighSurrogate() && it + 1 != text.cend() && (it + 1)->isLowSurrogate())
                ++it;
            out.append('?');
        }
    }
    return out;
}

QString QCoreLog::formatLine(const QString &id, const QString &address, const QString &message)
{
    const QString time = QDateTime::currentDateTime().toString(QStringLiteral("hh:mm:ss dd.MM.yyyy "));
    // The three values are filled in by one arg call, so a "%1" or "%2" inside the message stays
    // as text instead of being replaced. Padding only widens: an id over 30 or an address over 20
    // characters is kept whole and shifts the columns.
    return time
           + QStringLiteral("| %1 | %2 | %3\r\n")
                 .arg(id.leftJustified(30, QLatin1Char(' ')),
                      address.leftJustified(20, QLatin1Char(' ')), message);
}

// The filter sees the whole message before it is split, and a message it rejects still fires the
// notifier. Size is checked once per message, so all its lines go to the same file, which may grow
// past the limit by that message.
void QCoreLog::write(const QString &message, const QString &id, const QString &address)
{
    {
        QMutexLocker locker(&m_lock);
        if (m_filter && !m_filter->accept(message, id, address)) {
            locker.unlock();
            m_notify.notify(nullptr, 0);
            return;
        }

        // A failed rotation leaves the log without a file; the line itself
        // still reaches memory and the echo rather than being lost.
        if (m_file && m_file->size() >= m_logSize) {
            rotate();
            // Warnings raised by the rotation are written ahead of the message that triggered it.
            writeNotes();
        }

        static const QRegularExpression lineBreak(QStringLiteral("\r{0,1}\n"));
        // Each part gets its own time, id and address columns. Empty parts are kept: "a\n\nb"
        // gives three lines, and an empty message still gives one.
        const QStringList parts = message.split(lineBreak, Qt::KeepEmptyParts);
        for (const QString &part : parts)
            appendLine(formatLine(id, address, part));
    }
    m_notify.notify(nullptr, 0);
}

void QCoreLog::write(const char *message, const char *id, const char *address)
{
    write(QString::fromLatin1(message), QString::fromLatin1(id), QString::fromLatin1(address));
}

void QCoreLog::setTrace(bool on)
{
    QMutexLocker locker(&m_lock);
    m_trace = on;
}

// m_trace is atomic, so with tracing off a call costs one read, without the lock or any string
// conversion.
void QCoreLog::trace(const char *message, const char *id, const char *address)
{
    if (m_trace)
        write(message, id, address);
}

bool QCoreLog::trace()
{
    return m_trace;
}

bool QCoreLog::check(bool condition, const char *message)
{
    if (condition)
        return true;
    write(QString::fromLatin1(message), QString(), CoreAddress);
    return false;
}

// The filter is not owned, and null removes it. Since write calls accept under this lock, no other
// thread is still inside the old filter when this returns.
void QCoreLog::setFilter(IfAppLogFilter *filter)
{
    QMutexLocker locker(&m_lock);
    m_filter = filter;
}

bool QCoreLog::hasNotificationReceiver()
{
    QMutexLocker locker(&m_lock);
    return m_receiver != nullptr;
}

void QCoreLog::setNotificationReceiver(IfAppLogNotificationReceiver *receiver)
{
    QList<QCoreNotification> taken;
    {
        QMutexLocker locker(&m_lock);
        m_receiver = receiver;
        // The backlog is taken under the lock and delivered after its release. With a null
        // receiver the queue is left as it is, so the loop below has nothing to deliver and does
        // not touch the null pointer.
        if (receiver)
            taken.swap(m_queue);
    }
    for (QCoreNotification &record : taken)
        receiver->receive(&record);
}

void QCoreLog::initNotification(QCoreNotification *record, qint32 kind, qint32 level)
{
    if (!record)
        return;
    record->info1.clear();
    record->info2.clear();
    record->source.clear();
    record->details.clear();
    record->text.clear();
    record->info3.clear();
    record->firstTime = QDateTime::currentMSecsSinceEpoch();
    record->secondTime = QDateTime::currentMSecsSinceEpoch();
    record->firstLocalTime = QCoreTimeUtils::utcToLocalMSecs(record->firstTime);
    record->secondLocalTime = QCoreTimeUtils::utcToLocalMSecs(record->secondTime);
    record->id = -1;
    record->kind = kind;
    record->level = level;
    record->param1 = record->param2 = record->param3 = record->param4 = 0;
}

// The text reaches the log whether or not a receiver exists. The receiver is called with the lock
// held; because the lock is recursive, it may write to the log from the same thread. When the
// queue is full the new record is discarded and the older ones stay, the reverse of how the line
// list behaves.
void QCoreLog::postNotification(QCoreNotification *record)
{
    if (!record)
        return;
    write(record->text, NotificationId, record->source);

    QMutexLocker locker(&m_lock);
    if (m_receiver)
        m_receiver->receive(record);
    else if (m_queue.size() < NotificationQueueLimit)
        m_queue.append(*record);
}

void QCoreLog::notifyMessage(const QString &source, const QString &text)
{
    QCoreNotification record;
    initNotification(&record, 3, 2);
    record.source = source;
    record.text = text;
    postNotification(&record);
}

void QCoreLog::notifyEvent(const QString &source, const QString &text, qint32 kind, qint32 level)
{
    QCoreNotification record;
    initNotification(&record, 1, 3);
    record.source = source;
    record.text = text;
    record.kind = kind;
    record.level = level;
    postNotification(&record);
}

// The type name is appended to the caller's text: "A: " and a message of type Foo give "A:
// Configuration changed (Foo) ". Details come from the message's context unless the caller passes
// a non-empty text, which wins.
void QCoreLog::notifyConfigurationChanged(const QString &source, IfMsgBase *message,
                                          const QString &text, const QString &details)
{
    QCoreNotification record;
    initNotification(&record, 1, 1);
    record.source = source;
    record.text = text;
    if (message) {
        record.text += QStringLiteral("Configuration changed (%1) ")
                           .arg(QString::fromLatin1(message->typeName()));
        const auto context = QIfPtr<IfAppLogContext>::query(message->context());
        record.details = context ? context->text() : QString();
    }
    if (!details.isEmpty())
        record.details = details;
    postNotification(&record);
}

// `from` is an absolute line number, and the return value is the number to pass next time. With 30
// dropped and 100 held, from 120 starts at position 90, appends 10 lines and returns 130. A `from`
// below 30 yields all 100 lines, the dropped ones being gone.
qint32 QCoreLog::lines(QStringList &out, qint32 from)
{
    QMutexLocker locker(&m_lock);
    const qint32 first = qMax(0, from - m_dropped);
    for (qint32 i = first; i < m_lines.size(); ++i)
        out.append(m_lines.at(i));
    return m_dropped + qint32(m_lines.size());
}

IfNotify *QCoreLog::notifier()
{
    return &m_notify;
}

QString QCoreLog::logDir()
{
    QMutexLocker locker(&m_lock);
    return m_folder.absolutePath();
}

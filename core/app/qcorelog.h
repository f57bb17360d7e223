#pragma once

#include "core/app/ifapplog.h"
#include "core/app/qnotify.h"

#include <QtCore/QDir>
#include <QtCore/QList>
#include <QtCore/QMutex>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <atomic>
#include <memory>

class QFile;

// The core log: a ring of "log1.txt".."log4.txt" in the log folder (the newest
// lines always in the highest existing number; folder 0700, files 0600). A
// link (or a folder, or a file with other names) where a log file goes is
// never written, moved or removed: the ring goes on over the other names, and
// the log says so once on stderr and in its lines. It keeps the
// last 100 lines in memory, an echo to the debug output (or the standard
// output), an optional filter, a notifier fired after each write, and a queue
// of notification records for a receiver that a plug-in may install.
class QCoreLog final : public QUnknownInterface<IfAppLog>
{
public:
    static constexpr quint8 FileCount = 4;
    static constexpr qint32 LineLimit = 100;
    static constexpr qint64 DefaultLogSize = 2097152;
    static constexpr int NotificationQueueLimit = 250;

    // An empty folder means "logs" under the application directory.
    QCoreLog(bool echo, const QString &folder);
    ~QCoreLog() override;
    QCoreLog(const QCoreLog &) = delete;
    QCoreLog &operator=(const QCoreLog &) = delete;

    // Creates the folder when missing and continues in its newest log file;
    // without a usable file, lines go to memory and the echo only. Existing
    // log files are made private, and so is the folder when it is the
    // program's own (`defaultFolder`, or the empty folder): one a person named
    // keeps its mode, and nothing but the log files in it is touched.
    void setLogPath(const QString &folder, bool defaultFolder = false);
    // Size at which the current file is rotated before the next write.
    void setLogSize(qint64 bytes);
    qint64 logSize() const;

    void setFilter(IfAppLogFilter *filter) override;
    bool hasNotificationReceiver() override;
    void setNotificationReceiver(IfAppLogNotificationReceiver *receiver) override;
    void setTrace(bool on) override;
    void trace(const char *message, const char *id, const char *address) override;
    bool trace() override;
    void write(const QString &message, const QString &id, const QString &address) override;
    void write(const char *message, const char *id, const char *address) override;
    bool check(bool condition, const char *message) override;
    void notifyMessage(const QString &source, const QString &text) override;
    void notifyConfigurationChanged(const QString &source, IfMsgBase *message,
                                    const QString &text, const QString &details) override;
    void notifyEvent(const QString &source, const QString &text, qint32 kind,
                     qint32 level) override;
    void initNotification(QCoreNotification *record, qint32 kind, qint32 level) override;
    void postNotification(QCoreNotification *record) override;
    qint32 lines(QStringList &out, qint32 from) override;
    IfNotify *notifier() override;
    QString logDir() override;

    // "hh:mm:ss dd.MM.yyyy | id (30) | address (20) | message\r\n", local time now.
    static QString formatLine(const QString &id, const QString &address, const QString &message);
    // Latin-1 bytes; a character Latin-1 cannot hold becomes '?'.
    static QByteArray toLatin1Lossy(const QString &text);

private:
    bool openLogFile();
    bool rotate();
    // Opens the file of the current index, emptied when `truncate` is set.
    bool openCurrent(bool truncate);
    void closeFile();
    // The indexes whose names hold no foreign entry (see
    // QCorePrivateFile::isForeignEntry); the others are reported.
    QList<int> usableIndexes();
    // Warns once per name and folder about an entry left alone.
    void refuse(const QStringList &names);
    // Writes the pending warnings as lines of the log.
    bool writeNotes();
    // A formatted line to memory, the file and the echo.
    void appendLine(const QString &line);
    QString fileName(int index) const;

    const quint8 m_fileCount = FileCount;
    const qint32 m_lineLimit = LineLimit;
    std::atomic<bool> m_trace{false};
    const bool m_echo;
    quint8 m_index = 1;
    qint64 m_logSize = DefaultLogSize;
    qint32 m_dropped = 0;
    std::unique_ptr<QFile> m_file;
    QDir m_folder;
    mutable QRecursiveMutex m_lock;
    QStringList m_lines;
    QStringList m_refused; // names reported in this folder
    QStringList m_notes; // warnings not written yet
    QNotify m_notify;
    QList<QCoreNotification> m_queue;
    IfAppLogNotificationReceiver *m_receiver = nullptr;
    IfAppLogFilter *m_filter = nullptr;
};

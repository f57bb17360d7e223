/*
 * Keeps log lines in one list behind a mutex; all texts end up in the QString overload of write(),
 * and readers get copies.
 */
#include "tests/core/recordinglog.h"

namespace kivtest {

QStringList RecordingLog::lines() const
{
    QMutexLocker locker(&m_lock);
    return m_lines;
}

QStringList RecordingLog::messages(const QString &id) const
{
    QStringList out;
    for (const QString &line : lines()) {
        // For example "7|Core|a|b" gives four parts, and joining from index 2 restores the message
        // "a|b". A '|' inside the id or address would shift the parts.
        const QStringList parts = line.split(u'|');
        if (parts.size() >= 3 && parts.at(0) == id)
            out.append(parts.mid(2).join(u'|'));
    }
    return out;
}

void RecordingLog::clear()
{
    QMutexLocker locker(&m_lock);
    m_lines.clear();
}

void RecordingLog::write(const QString &message, const QString &id, const QString &address)
{
    QMutexLocker locker(&m_lock);
    m_lines.append(id + u'|' + address + u'|' + message);
}

void RecordingLog::write(const char *message, const char *id, const char *address)
{
    write(QString::fromLatin1(message ? message : ""), QString::fromLatin1(id ? id : ""),
          QString::fromLatin1(address ? address : ""));
}

bool RecordingLog::check(bool condition, const char *message)
{
    if (!condition)
        write(message, "", "Core");
    return condition;
}

// Appends to `out` without clearing it. The result is the total count, usable as the next `from`;
// a negative `from` starts at 0.
qint32 RecordingLog::lines(QStringList &out, qint32 from)
{
    QMutexLocker locker(&m_lock);
    for (qint32 i = qMax(0, from); i < m_lines.size(); ++i)
        out.append(m_lines.at(i));
    return qint32(m_lines.size());
}

} // namespace kivtest

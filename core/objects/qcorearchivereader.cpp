/*
 * Holds an archive player's name and time range behind one lock; both ends of a new range are
 * stored together before listeners are told, and an unchanged range tells nobody.
 */
#include "core/objects/qcorearchivereader.h"

#include <QtCore/QObject>

QCoreArchiveReader::QCoreArchiveReader(IfApp *app)
    : m_name(QObject::tr("Archive player")), m_first(app), m_second(app)
{
}

QString QCoreArchiveReader::name()
{
    QMutexLocker locker(&m_lock);
    return m_name;
}

void QCoreArchiveReader::setName(const QString &name)
{
    QMutexLocker locker(&m_lock);
    m_name = name;
}

void QCoreArchiveReader::setTimeRange(qint64 begin, qint64 end)
{
    {
        QMutexLocker locker(&m_lock);
        if (begin == m_begin && end == m_end)
            return;
        m_begin = begin;
        m_end = end;
    }
    // Outside the lock, so a listener that runs during the notification can read begin and end.
    m_rangeNotify.notify(nullptr, 0);
}

qint64 QCoreArchiveReader::begin()
{
    QMutexLocker locker(&m_lock);
    return m_begin;
}

qint64 QCoreArchiveReader::end()
{
    QMutexLocker locker(&m_lock);
    return m_end;
}

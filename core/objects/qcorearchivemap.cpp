#include "core/objects/qcorearchivemap.h"

#include <QtCore/QDateTime>

#include <algorithm>

QCoreArchiveMap::QCoreArchiveMap(IfApp *, const QString &name, std::function<qint64()> clock)
    : m_name(name)
    , m_clock(clock ? std::move(clock) : [] { return QDateTime::currentMSecsSinceEpoch(); })
{}

qint64 QCoreArchiveMap::begin()
{
    QMutexLocker locker(&m_lock);
    return m_begin;
}

qint64 QCoreArchiveMap::end()
{
    QMutexLocker locker(&m_lock);
    return m_end;
}

void QCoreArchiveMap::update(qint64 rangeBegin, qint64 rangeEnd, qint64 subBegin, qint64 subEnd,
                             const int *values, int count)
{
    bool notify = false;
    {
        QMutexLocker locker(&m_lock);
        if (rangeBegin != m_begin || rangeEnd != m_end) {
            const std::array<int, kCells> old = m_cells;
            const qint64 oldBegin = m_begin, oldEnd = m_end;
            m_begin = rangeBegin;
            m_end = rangeEnd;
            m_cells.fill(0);
            merge(oldBegin, oldEnd, old.data(), kCells);
        }
        if (values && count > 0)
            merge(subBegin, subEnd, values, count);

        const qint64 now = m_clock();
        notify = subEnd == rangeEnd || now - m_lastUpdate > kNotifyPauseMs;
        m_lastUpdate = now;
    }
    if (notify)
        m_changeNotify.notify(nullptr, 0);
}

// Caller holds the lock.
void QCoreArchiveMap::merge(qint64 sb, qint64 se, const int *values, int count)
{
    const qint64 b = m_begin, span = m_end - m_begin;
    const qint64 first = span == 0 ? 0 : (sb - b) * kCells / span;
    const qint64 last = span == 0 ? 0 : (se - b) * kCells / span;
    const qint64 stop = std::min<qint64>(last + 1, kCells);
    for (qint64 i = std::max<qint64>(first, 0); i < stop; ++i) {
        const qint64 t = b + span * i / kCells;
        const qint64 k = sb == se ? 0 : (t - sb) * count / (se - sb);
        if (k >= 0 && k < count)
            m_cells[size_t(i)] = values[k];
    }
}

void QCoreArchiveMap::resample(int *out, int count)
{
    if (!out || count <= 0)
        return;
    QMutexLocker locker(&m_lock);
    if (count == kCells) {
        std::copy(m_cells.begin(), m_cells.end(), out);
        return;
    }
    const qint64 b = m_begin, span = m_end - m_begin;
    for (int i = 0; i < count; ++i) {
        const qint64 t = b + span * i / count;
        const qint64 k = span == 0 ? 0 : (t - b) * kCells / span;
        if (k >= 0 && k < kCells)
            out[i] = m_cells[size_t(k)];
    }
}

#include "core/objects/qcorearchivemap.h"

#include "core/app/ifapp.h"
#include "core/app/ifapplog.h"

#include <QtCore/QDateTime>
#include <QtCore/QtNumeric>

#include <algorithm>

namespace {
// a - b and (a - b) * factor without leaving 64 bits.
bool scaledDifference(qint64 a, qint64 b, qint64 factor, qint64 *out)
{
    qint64 difference = 0;
    return !qSubOverflow(a, b, &difference) && !qMulOverflow(difference, factor, out);
}
} // namespace

QCoreArchiveMap::QCoreArchiveMap(IfApp *app, const QString &name, std::function<qint64()> clock)
    : m_app(app)
    , m_name(name)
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
    // The recorder's times are its word: a reply whose arithmetic would not
    // fit in 64 bits is dropped rather than drawn wrongly.
    if (!fits(rangeBegin, rangeEnd, subBegin, subEnd, values && count > 0 ? count : 0)) {
        if (IfAppLog *log = m_app ? m_app->log() : nullptr)
            log->write(QStringLiteral("Archive map update out of range dropped"), m_name,
                       QString());
        return;
    }
    bool notify = false;
    {
        QMutexLocker locker(&m_lock);
        if (rangeBegin != m_begin || rangeEnd != m_end) {
            const std::array<int, kCells> old = m_cells;
            const qint64 oldBegin = m_begin, oldEnd = m_end;
            m_begin = rangeBegin;
            m_end = rangeEnd;
            m_cells.fill(0);
            // Old content far outside the new range is simply not carried over.
            if (fits(rangeBegin, rangeEnd, oldBegin, oldEnd, kCells))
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

bool QCoreArchiveMap::fits(qint64 rangeBegin, qint64 rangeEnd, qint64 subBegin, qint64 subEnd,
                           int count)
{
    // Bounds of every product merge and resample form: the cells lie between
    // the range ends, so checking both ends covers every cell in between.
    qint64 ignored = 0;
    return rangeBegin <= rangeEnd && subBegin <= subEnd
        && scaledDifference(rangeEnd, rangeBegin, kCells, &ignored)
        && scaledDifference(subBegin, rangeBegin, kCells, &ignored)
        && scaledDifference(subEnd, rangeBegin, kCells, &ignored)
        && scaledDifference(rangeBegin, subBegin, qMax(count, 1), &ignored)
        && scaledDifference(rangeEnd, subBegin, qMax(count, 1), &ignored)
        && !qSubOverflow(subEnd, subBegin, &ignored);
}

// Caller holds the lock; the range and sub-range passed fits().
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
    // The range passed fits(), so span * kCells fits; span * i may not for
    // a caller's large count, and then the cell is projected without times.
    const qint64 b = m_begin, span = m_end - m_begin;
    for (int i = 0; i < count; ++i) {
        qint64 offset = 0;
        qint64 k = 0;
        if (qMulOverflow(span, qint64(i), &offset))
            k = qint64(i) * kCells / count;
        else if (span != 0)
            k = (b + offset / count - b) * kCells / span;
        if (k >= 0 && k < kCells)
            out[i] = m_cells[size_t(k)];
    }
}

#pragma once

#include "core/app/qnotify.h"
#include "core/objects/ifarchivemap.h"

#include <QtCore/QMutex>
#include <QtCore/QString>

#include <array>
#include <functional>

class IfApp;

// The archive map object made by the "map" object factory: 1500 cells over a
// time range. Notifies at once when an update reaches the end of the range, and
// otherwise only after a pause of more than kNotifyPauseMs between updates.
class QCoreArchiveMap final : public QUnknownObject<IfArchiveMapEx>
{
public:
    static constexpr int kCells = 1500;
    static constexpr qint64 kNotifyPauseMs = 2000;

    // `clock` answers wall-clock milliseconds since 1970; tests replace it.
    explicit QCoreArchiveMap(IfApp *app = nullptr, const QString &name = {},
                             std::function<qint64()> clock = {});

    void resample(int *out, int count) override;
    qint64 begin() override;
    qint64 end() override;
    IfNotify *changeNotify() override { return &m_changeNotify; }
    void update(qint64 rangeBegin, qint64 rangeEnd, qint64 subBegin, qint64 subEnd,
                const int *values, int count) override;

    QString name() const { return m_name; }

    // True when an update with these times and `count` values can be merged
    // without leaving 64-bit arithmetic; update drops any other.
    static bool fits(qint64 rangeBegin, qint64 rangeEnd, qint64 subBegin, qint64 subEnd,
                     int count);

private:
    void merge(qint64 subBegin, qint64 subEnd, const int *values, int count);

    IfApp *m_app = nullptr;
    std::array<int, kCells> m_cells{};
    QMutex m_lock; // guards the cells, the range and the last update time
    qint64 m_begin = 0;
    qint64 m_end = 0;
    qint64 m_lastUpdate = 0;
    QNotify m_changeNotify;
    QString m_name;
    std::function<qint64()> m_clock;
};

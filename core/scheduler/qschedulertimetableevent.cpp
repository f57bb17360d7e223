/*
 * Tells whether the current quarter hour is marked in a weekly table. check looks up the bit for
 * the clock's current time, reports a changed answer to the observer and arms the timer for the
 * next check, so one timer carries the loop. configure swaps the table, clears the state and
 * restarts that loop.
 */
#include "core/scheduler/qschedulertimetableevent.h"

#include "core/scheduler/qschedulercommands.h"
#include "core/scheduler/qscheduleritemutils.h"

#include <QtCore/QObject>

namespace {
const QString WeekKey = QStringLiteral("week");
const QString TitleKey = QStringLiteral("title");
} // namespace

// The table needs nothing of the application: the IfApp parameter is the
// one every scheduler item is made with.
QSchedulerTimeTableEvent::QSchedulerTimeTableEvent(IfApp *, IfSchedulerItemObserver *observer,
                                                   IfSettings *settings, IfTaskScheduler *scheduler,
                                                   const QString &name,
                                                   const QSchedulerCheckClock &clock)
    : m_observer(observer), m_settings(settings), m_title(QObject::tr("Time table")), m_name(name),
      m_timer(scheduler), m_week(WeekBits), m_clock(clock)
{
    if (m_settings) {
        m_week = m_settings->value(WeekKey, QBitArray(WeekBits)).toBitArray();
        m_title = m_settings->value(TitleKey, m_title).toString();
    }
    // A table stored shorter or longer by another writer: missing quarter
    // hours are clear, surplus bits are dropped.
    m_week.resize(WeekBits);
    // Comes last because a check may run on the scheduler's thread from here on, and it reads the
    // table.
    startChecking();
}

QSchedulerTimeTableEvent::~QSchedulerTimeTableEvent()
{
    m_timer.cancel();
}

int QSchedulerTimeTableEvent::weekIndex(const QDateTime &time)
{
    const QDateTime local = time.toLocalTime();
    // Qt counts Monday as 1, so the rows start at 0. Wednesday 14:50 gives row 2 and column 14 * 4
    // + 50 / 15 = 59, hence bit 59 + 2 * 96 = 251.
    const int row = local.date().dayOfWeek() - 1;
    const int column = local.time().hour() * 4 + local.time().minute() / 15;
    return column + row * 96;
}

void QSchedulerTimeTableEvent::startChecking()
{
    m_timer.setMethod(this, &QSchedulerTimeTableEvent::check);
    m_timer.start(m_clock.firstCheckMs);
}

void QSchedulerTimeTableEvent::check()
{
    const int index = weekIndex(m_clock.currentTime());
    // An invalid date has day of week 0, which makes the row -1 and the index negative; the range
    // test turns that into not holding.
    const bool holds = index >= 0 && index < m_week.size() && m_week.testBit(index);
    // Adjoining marked quarter hours count as one unbroken activation. The state is set before the
    // observer is told, so isActive already gives the new answer during the call.
    if (holds != m_active) {
        m_active = holds;
        if (m_observer)
            m_observer->itemChanged(this);
    }
    m_timer.start(m_clock.recheckMs);
}

void QSchedulerTimeTableEvent::configure(IfCmd *command)
{
    QSchedulerItemUtils::configure<IfSetTimeTable, IfGetTimeTable>(
        command,
        [this](const QSetTimeTableRequest &request) {
            m_title = request.title;
            QBitArray week(WeekBits);
            for (int i = 0; i < WeekBits; ++i)
                week.setBit(i, request.week[std::size_t(i)]);
            m_week = week;
            if (m_settings) {
                m_settings->setValue(TitleKey, m_title);
                m_settings->setValue(WeekKey, m_week);
                m_settings->sync();
            }
            m_timer.cancel();
            // After this reset a table that marks the current quarter hour counts as a change at
            // the first check and is reported, even if the old table was holding too.
            m_active = false;
            startChecking();
            return true;
        },
        [this](QGetTimeTableResponse &response) {
            response.title = m_title;
            for (int i = 0; i < WeekBits; ++i)
                response.week[std::size_t(i)] = m_week.testBit(i);
        });
}

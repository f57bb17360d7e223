/*
 * Makes an item active while the clock is inside a stored date range. startChecking() arms a
 * timer; check() compares the time, reports each change it makes to m_active to the observer and
 * re-arms the timer until the range is over. configure() answers a Get, or stores a new range and
 * starts the cycle again.
 */
#include "core/scheduler/qschedulerdatesevent.h"

#include "core/scheduler/qschedulercommands.h"
#include "core/scheduler/qscheduleritemutils.h"

#include <QtCore/QObject>

namespace {
const QString BeginKey = QStringLiteral("beginTime");
const QString EndKey = QStringLiteral("endTime");

QString dateText(qint64 ms)
{
    // Converts to local time, so the day shown depends on the machine's time zone.
    return QDateTime::fromMSecsSinceEpoch(ms).date().toString(QStringLiteral("yyyy-MM-dd"));
}
} // namespace

QSchedulerDatesEvent::QSchedulerDatesEvent(IfApp *app, IfSchedulerItemObserver *observer,
                                           IfSettings *settings, IfTaskScheduler *scheduler,
                                           const QString &name, const QSchedulerCheckClock &clock)
    : m_app(app), m_observer(observer), m_settings(settings), m_name(name), m_timer(scheduler),
      m_clock(clock)
{
    if (m_settings) {
        m_beginTime = m_settings->value(BeginKey, 0).toLongLong();
        m_endTime = m_settings->value(EndKey, 0).toLongLong();
    }
    startChecking();
}

QSchedulerDatesEvent::~QSchedulerDatesEvent()
{
    // Keeps the timer from calling check() on a destroyed object.
    m_timer.cancel();
}

QString QSchedulerDatesEvent::description()
{
    if (m_beginTime == 0 || m_endTime == 0)
        return QSchedulerItemUtils::notConfiguredText();
    return QObject::tr("Date is between %1 and %2").arg(dateText(m_beginTime), dateText(m_endTime));
}

void QSchedulerDatesEvent::startChecking()
{
    if (m_endTime <= m_beginTime)
        return;
    m_timer.setMethod(this, &QSchedulerDatesEvent::check);
    m_timer.start(m_clock.firstCheckMs);
}

void QSchedulerDatesEvent::check()
{
    const qint64 now = m_clock.currentTime().toMSecsSinceEpoch();
    // Begin is inclusive, end exclusive: for 1000 to 5000, a check at 1000 activates and one at
    // 5000 deactivates. Past the end the timer is not restarted, so checking rests until the next
    // Set.
    if (now < m_endTime) {
        if (now >= m_beginTime && !m_active) {
            m_active = true;
            if (m_observer)
                m_observer->itemChanged(this);
        }
        m_timer.start(m_clock.recheckMs);
    } else if (m_active) {
        m_active = false;
        if (m_observer)
            m_observer->itemChanged(this);
    }
}

void QSchedulerDatesEvent::configure(IfCmd *command)
{
    QSchedulerItemUtils::configure<IfSetTaskDates, IfGetTaskDates>(
        command,
        [this](const QSetTaskDatesRequest &request) {
            m_beginTime = request.beginTime;
            m_endTime = request.endTime;
            if (m_settings) {
                m_settings->setValue(BeginKey, m_beginTime);
                m_settings->setValue(EndKey, m_endTime);
                m_settings->sync();
            }
            m_timer.cancel();
            // Cleared so that the first check reports the new range as a change even if the old
            // one was active.
            m_active = false;
            startChecking();
            return true;
        },
        [this](QGetTaskDatesResponse &response) {
            response.beginTime = m_beginTime;
            response.endTime = m_endTime;
        });
}

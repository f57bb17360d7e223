/*
 * Records the point-of-sale events that pass through notifyClients() and then forwards the item to
 * the clients; items of other kinds are forwarded without being recorded.
 */
#include "core/objects/qposchannel.h"

#include "core/app/qifptr.h"
#include "core/objects/ifposeventnotify.h"

QPosChannel::QPosChannel(IfApp *, const QString &) {}

QList<QPosEventNotifyData> QPosChannel::records()
{
    QMutexLocker locker(&m_lock);
    return m_records;
}

bool QPosChannel::notifyClients(IfMsgBase *item)
{
    if (!item)
        return false;
    const auto event = QIfPtr<IfPosEventNotify>::query(item);
    if (event) {
        if (const auto *data = static_cast<const QPosEventNotifyData *>(event->data())) {
            QPosEventNotifyData record = *data;
            QMutexLocker locker(&m_lock);
            // A new group drops everything before the group that just ended.
            if (!m_records.isEmpty() && record.event.groupId != m_records.last().event.groupId) {
                // With groups 5, 5, 6 stored and a record of group 7 arriving, both 5s go and 6, 7
                // remain. The loop stops at the last record at the latest, since that one has the
                // group sought.
                const qint64 lastGroup = m_records.last().event.groupId;
                while (m_records.first().event.groupId != lastGroup)
                    m_records.removeFirst();
            }
            m_records.append(std::move(record));
        }
    }
    // Runs after the record is stored and the lock released, so an observer can call records() and
    // find the new event.
    m_messageNotify.notify(item, 0);
    return true;
}

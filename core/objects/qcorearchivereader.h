#pragma once

#include "core/app/qnotify.h"
#include "core/objects/ifarchive.h"
#include "core/objects/qcorearchivemediastream.h"

#include <QtCore/QMutex>
#include <QtCore/QString>

class IfApp;

// One archive reader: a display name, the time range shown for it and two
// aggregates. Sources feed the second aggregate, players play it; the first
// has no fixed use. Not counted; owned by QCoreArchive.
//
// Threading: the lock guards the name and the range only; the range notifier
// fires after it is released. The aggregates have their own locks.
class QCoreArchiveReader final : public QUnknownInterface<IfArchiveReader>
{
public:
    explicit QCoreArchiveReader(IfApp *app);

    QString name() override;
    void setTimeRange(qint64 begin, qint64 end) override;
    qint64 begin() override;
    qint64 end() override;
    IfNotify *rangeNotify() override { return &m_rangeNotify; }
    IfMediaStream *secondStream() override { return &m_second; }
    IfMediaStream *firstStream() override { return &m_first; }
    bool addSecondMember(IfMediaStream *member) override { return m_second.addMember(member); }
    bool removeSecondMember(IfMediaStream *member) override
    {
        return m_second.removeMember(member);
    }
    bool addFirstMember(IfMediaStream *member) override { return m_first.addMember(member); }
    bool removeFirstMember(IfMediaStream *member) override { return m_first.removeMember(member); }
    bool addStream(IfMediaStream *member) override { return addSecondMember(member); }
    bool removeStream(IfMediaStream *member) override { return removeSecondMember(member); }

    void setName(const QString &name);

private:
    QMutex m_lock;
    QString m_name;
    qint64 m_begin = 0;
    qint64 m_end = 0;
    QNotify m_rangeNotify;
    QCoreArchiveMediaStream m_first;
    QCoreArchiveMediaStream m_second;
};

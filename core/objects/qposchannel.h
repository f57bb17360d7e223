#pragma once

#include "core/objects/ifposchannel.h"
#include "core/objects/qobjectproxybase.h"

class IfApp;

// Point-of-sale channel: keeps the events its provider passes on. The list
// holds the group received before the current one followed by the current
// group; groups arrive one after another, so it stays small.
class QPosChannel final : public QObjectProxyBase<IfPosChannel, IfObjectProxyService>
{
public:
    QPosChannel(IfApp *app, const QString &objectName);

    // IfPosChannel
    QList<QPosEventNotifyData> records() override;

    // IfObjectProxyService: also keeps the record of every point-of-sale event.
    bool notifyClients(IfMsgBase *item) override;

private:
    QList<QPosEventNotifyData> m_records;
};

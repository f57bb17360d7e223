#pragma once

#include "core/messaging/qmsgrecorddesc.h"

#include <QtCore/QString>

// How a recorder reaches the central server; filled by the recorder wizard
// and sent when the recorder is configured. The fields travel in this order.
struct QCentralServerConfigData
{
    QString address;
    qint32 port = 0;
    QString reserved1;
    QString password;
    QString reserved2;
    bool flag = false;

    static const QMsgRecordDesc &recordDesc();
};

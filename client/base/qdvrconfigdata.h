#pragma once

#include "core/messaging/qmsgrecorddesc.h"

#include <QtCore/QString>

// The record of one recorder as the recorder controller keeps it. A record
// whose name is empty stands for "no such recorder". Every text is empty and
// every number 0 in a new record. The fields travel in this order.
struct QDvrConfigData
{
    QString id;
    QString name;
    // Rich-text description.
    QString description;
    // The recorder's device description text.
    QString serverTag;
    // 0 active (reports to the central server), 1 passive.
    qint32 type = 0;
    QString address;
    qint32 port = 0;
    qint32 backupPort = 0;
    QString adminLogin;
    QString adminPassword;
    QString userLogin;
    QString userPassword;
    // Minutes between reports of an active recorder; 0 for a passive one.
    qint32 reportInterval = 0;
    qint32 wizardFlag = 0;
    qint32 reserved1 = 0;
    qint32 reserved2 = 0;
    qint32 reserved3 = 0;
    qint32 reserved4 = 0;
    QString extra;

    static const QMsgRecordDesc &recordDesc();
};

// The recorder types of QDvrConfigData::type.
namespace QDvrType {
enum : qint32 {
    Active = 0,
    Passive = 1,
};
} // namespace QDvrType

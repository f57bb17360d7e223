#pragma once

#include "core/messaging/qmsgrecorddesc.h"

#include <QtCore/QString>

// The edited part of a recorder's record, sent by an update. An empty login
// or password leaves the stored one unchanged. The fields travel in this
// order.
struct QDvrUpdateData
{
    QString id;
    QString name;
    QString description;
    QString address;
    qint32 port = 0;
    qint32 backupPort = 0;
    QString adminLogin;
    QString adminPassword;
    QString userLogin;
    QString userPassword;

    static const QMsgRecordDesc &recordDesc();
};

#pragma once

#include <QtCore/QString>

// The record of one recorder as the recorder controller keeps it. A record
// whose name is empty stands for "no such recorder". Every text is empty and
// every number 0 in a new record.
struct QDvrConfigData
{
    QString id;
    QString name;
    // Rich-text description.
    QString description;
    // The recorder's device description text.
    QString serverTag;
    // 0 active (reports to the central server), 1 passive.
    int type = 0;
    QString address;
    int port = 0;
    int backupPort = 0;
    QString adminLogin;
    QString adminPassword;
    QString userLogin;
    QString userPassword;
    // Minutes between reports of an active recorder; 0 for a passive one.
    int reportInterval = 0;
    int wizardFlag = 0;
    int reserved1 = 0;
    int reserved2 = 0;
    int reserved3 = 0;
    int reserved4 = 0;
    QString extra;
};

#pragma once

#include <QtCore/QString>

// How a recorder reaches the central server; filled by the recorder wizard
// and sent when the recorder is configured.
struct QCentralServerConfigData
{
    QString address;
    int port = 0;
    QString reserved1;
    QString password;
    QString reserved2;
    bool flag = false;
};

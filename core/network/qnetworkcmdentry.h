#pragma once

#include "core/app/qifptr.h"
#include "core/messaging/ifmsg.h"

#include <QtCore/QString>

// One item queued in the network command dispatcher.
struct QNetworkCmdEntry
{
    QString objectName; // the receiving object on the server
    QIfPtr<IfMsgBase> item; // a message or a command
    QString host; // host name or address, or a composite relay name
    int port = 0; // its low 16 bits are the TCP port
    QString user; // empty: no login
    QString password;
    qint64 timeoutMs = 0; // the command socket gets its low 32 bits
    int loginMode = 0; // QNetworkCmdLogin; any other value cancels the item
    int reserved = 0; // carried, not used
};

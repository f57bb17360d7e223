/*
 * Declares the plain value records and, through the two type macros at the end, binds them to
 * message and command classes, each with its own GUID and name. The login records travel in
 * one-way messages, so an outcome has to come back as a message of its own, while settings and
 * user lists use commands, whose outcome is the result code. Small records such as QNetServerInfo
 * are nested by value in the requests and responses, so a set and a get share one layout. The
 * descriptors behind recordDesc are defined in the matching source file, which has to be kept in
 * step with the members here.
 */
#pragma once

// The core's command-server types: the login conversation of the network
// command server, the command server and command client settings and the lists
// of logged-in and blocked users. Their records form the XML group
// "cmd_server_messages".

#include "core/messaging/qcmd.h"
#include "core/messaging/qmsg.h"

// Nested records.

struct QNetBlockedUser
{
    QString login;
    QString address;
    // Neither the unit nor the starting point of this time is fixed here; sender and receiver have
    // to agree on them.
    qint64 blockEndTime = 0;

    // Defined by KIV_RECORD_LAYOUT in the source file. A new member has to be listed there too,
    // and its place in that list decides its place in the binary form.
    static const QMsgRecordDesc &recordDesc();
    // Compares every member, so two entries for the same login with different end times are not
    // equal. To look up a user, compare the login itself.
    friend bool operator==(const QNetBlockedUser &, const QNetBlockedUser &) = default;
};

// List entry of QNetGetLoggedUsersRes. It has a port besides the address, so two entries with the
// same login and address can still be told apart.
struct QNetLoggedUser
{
    QString login;
    QString address;
    qint32 port = 0;
    qint64 loginTime = 0;

    static const QMsgRecordDesc &recordDesc();
    friend bool operator==(const QNetLoggedUser &, const QNetLoggedUser &) = default;
};

// How the command server listens.
struct QNetServerInfo
{
    // The defaults describe a disabled server on port 0. There is no mark for "not given": whoever
    // sends this record to change one field has to fill in the others as well, or their defaults
    // travel as values.
    qint32 port = 0;
    QString networkInterface;
    bool enabled = false;

    static const QMsgRecordDesc &recordDesc();
    friend bool operator==(const QNetServerInfo &, const QNetServerInfo &) = default;
};

// Where and how the command client connects.
struct QNetClientInfo
{
    // As with QNetServerInfo, the record is complete or misleading: a port left at 0 or an empty
    // login arrives as just that, not as "keep the old value".
    qint32 port = 0;
    QString address;
    bool enabled = false;
    QString login;
    QString password;
    // The same kind of number as QNetLoginData::authType; its values are not listed here.
    qint32 authType = 0;

    static const QMsgRecordDesc &recordDesc();
    friend bool operator==(const QNetClientInfo &, const QNetClientInfo &) = default;
};

// Nested by value in QNetLoginStatus, so it is part of every such message, also when the login was
// refused and the fields are still empty.
struct QNetUserData
{
    QString dvrLogin;
    QString dvrPassword;
    // Raw bytes; this layer neither parses nor checks them.
    QByteArray userData;
    qint64 timeout = 0;
    QString message;

    static const QMsgRecordDesc &recordDesc();
    friend bool operator==(const QNetUserData &, const QNetUserData &) = default;
};

// Message and command records.

struct QNetUserBlockedData
{
    // Only a string, not a QNetBlockedUser: address and end time are not part of this message.
    QString user;

    static const QMsgRecordDesc &recordDesc();
    friend bool operator==(const QNetUserBlockedData &, const QNetUserBlockedData &) = default;
};

// Carries one text as it is; its format is not checked here.
struct QNetSchemaData
{
    QString schema;

    static const QMsgRecordDesc &recordDesc();
    friend bool operator==(const QNetSchemaData &, const QNetSchemaData &) = default;
};

// Sent as a one-way message, so the sender gets no result code from it. The verdict comes as a
// separate QNetLoginStatusMsg.
struct QNetLoginData
{
    QString login;
    QString password;
    qint32 authType = 0;
    QByteArray authData;

    static const QMsgRecordDesc &recordDesc();
    friend bool operator==(const QNetLoginData &, const QNetLoginData &) = default;
};

// The verdict on a login. A record nobody has filled reads as refused, since status starts as
// false.
struct QNetLoginStatus
{
    bool status = false; // true: the login was accepted
    // Travels whether status is true or false, so check status first. The values are not defined
    // here.
    qint32 reason = 0;
    QString userLogin;
    QString userDescription;
    QNetUserData data;

    static const QMsgRecordDesc &recordDesc();
    friend bool operator==(const QNetLoginStatus &, const QNetLoginStatus &) = default;
};

// Extra authentication bytes in a message of their own, apart from the authData that QNetLoginData
// already carries.
struct QNetAuthData
{
    // Comes first in the layout: removing it would shift authData in the binary form and break
    // peers that still expect it.
    qint32 reserved = 0;
    QByteArray authData;

    static const QMsgRecordDesc &recordDesc();
    friend bool operator==(const QNetAuthData &, const QNetAuthData &) = default;
};

// Carries the complete settings. To change only the port, start from the info of a
// QNetGetServerInfoRes, alter it and send it back whole.
struct QNetSetServerInfoReq
{
    QNetServerInfo info;

    static const QMsgRecordDesc &recordDesc();
    friend bool operator==(const QNetSetServerInfoReq &, const QNetSetServerInfoReq &) = default;
};

// No fields: success or failure is told by the command's result code alone. The type still has to
// exist, because QCmd calls recordDesc on its response.
struct QNetSetServerInfoRes
{
    static const QMsgRecordDesc &recordDesc();
    friend bool operator==(const QNetSetServerInfoRes &, const QNetSetServerInfoRes &) = default;
};

// There is nothing to ask for beyond the command's type, but QCmd needs a request record with a
// descriptor all the same.
struct QNetGetServerInfoReq
{
    static const QMsgRecordDesc &recordDesc();
    friend bool operator==(const QNetGetServerInfoReq &, const QNetGetServerInfoReq &) = default;
};

// Read info only after isSucceeded: a default record looks just like a server that is really
// disabled with port 0.
struct QNetGetServerInfoRes
{
    QNetServerInfo info;

    static const QMsgRecordDesc &recordDesc();
    friend bool operator==(const QNetGetServerInfoRes &, const QNetGetServerInfoRes &) = default;
};

// Complete client settings, login and password included; fields left out go as empty strings.
struct QNetSetClientInfoReq
{
    QNetClientInfo info;

    static const QMsgRecordDesc &recordDesc();
    friend bool operator==(const QNetSetClientInfoReq &, const QNetSetClientInfoReq &) = default;
};

// Empty like QNetSetServerInfoRes, yet a type of its own, so each command keeps its own pair of
// records.
struct QNetSetClientInfoRes
{
    static const QMsgRecordDesc &recordDesc();
    friend bool operator==(const QNetSetClientInfoRes &, const QNetSetClientInfoRes &) = default;
};

// Empty request; the interface GUID alone says what is wanted.
struct QNetGetClientInfoReq
{
    static const QMsgRecordDesc &recordDesc();
    friend bool operator==(const QNetGetClientInfoReq &, const QNetGetClientInfoReq &) = default;
};

// Has the same nested record as the set request, so it can be altered and sent back.
struct QNetGetClientInfoRes
{
    QNetClientInfo info;

    static const QMsgRecordDesc &recordDesc();
    friend bool operator==(const QNetGetClientInfoRes &, const QNetGetClientInfoRes &) = default;
};

// Has no filter and no paging, so the answer is a single list.
struct QNetGetLoggedUsersReq
{
    static const QMsgRecordDesc &recordDesc();
    friend bool operator==(const QNetGetLoggedUsersReq &, const QNetGetLoggedUsersReq &) = default;
};

// An empty list is a valid answer, but it is also the state before the response is filled; the
// result code tells the two apart.
struct QNetGetLoggedUsersRes
{
    QList<QNetLoggedUser> users;

    static const QMsgRecordDesc &recordDesc();
    friend bool operator==(const QNetGetLoggedUsersRes &, const QNetGetLoggedUsersRes &) = default;
};

// Also without a filter; the answer is again one list.
struct QNetGetBlockedUsersReq
{
    static const QMsgRecordDesc &recordDesc();
    friend bool operator==(const QNetGetBlockedUsersReq &, const QNetGetBlockedUsersReq &)
        = default;
};

// The entries have the type that QNetBlockUserReq takes, so one can be copied from here into a
// request that lifts the block.
struct QNetGetBlockedUsersRes
{
    QList<QNetBlockedUser> users;

    static const QMsgRecordDesc &recordDesc();
    friend bool operator==(const QNetGetBlockedUsersRes &, const QNetGetBlockedUsersRes &)
        = default;
};

// One command for both directions. With the default removeBlockade = false it sets the block in
// user; with true the same record names the block to lift, and blockEndTime still travels along.
struct QNetBlockUserReq
{
    QNetBlockedUser user;
    bool removeBlockade = false; // true lifts the block of `user` instead of setting it

    static const QMsgRecordDesc &recordDesc();
    friend bool operator==(const QNetBlockUserReq &, const QNetBlockUserReq &) = default;
};

// Empty; to see the new state, ask again with QNetGetBlockedUsers.
struct QNetBlockUserRes
{
    static const QMsgRecordDesc &recordDesc();
    friend bool operator==(const QNetBlockUserRes &, const QNetBlockUserRes &) = default;
};

// Types, in registration order.

KIV_MESSAGE_TYPE(QNetUserBlockedMsg, IfNetUserBlockedMsg, QNetUserBlockedData,
                 "{6CA4C18F-B1C9-4829-9FD5-B8F0760BC3F8}"_guid, "NetUserBlockedMsg")
KIV_MESSAGE_TYPE(QNetSchemaMsg, IfNetSchemaMsg, QNetSchemaData,
                 "{F224BA46-2E21-46C5-8F42-34DE022F0707}"_guid, "NetSchemaMsg")
KIV_MESSAGE_TYPE(QNetLoginMsg, IfNetLoginMsg, QNetLoginData,
                 "{02FAD184-C50B-424A-A281-614D6FD7AC71}"_guid, "NetLoginMsg")
KIV_MESSAGE_TYPE(QNetLoginStatusMsg, IfNetLoginStatusMsg, QNetLoginStatus,
                 "{9DB54047-16C1-4FDC-BFD1-BEC5D6EBF1F5}"_guid, "NetLoginStatusMsg")
KIV_MESSAGE_TYPE(QNetAuthDataMsg, IfNetAuthDataMsg, QNetAuthData,
                 "{2BBB98F1-12F6-4DA2-9C65-83BA2949C801}"_guid, "NetAuthDataMsg")
KIV_COMMAND_TYPE(QNetSetCmdServerInfo, IfNetSetCmdServerInfo, QNetSetServerInfoReq,
                 QNetSetServerInfoRes, "{903A1660-A028-4DC8-973C-282E3A838FBC}"_guid,
                 "NetSetCmdServerInfo")
KIV_COMMAND_TYPE(QNetGetCmdServerInfo, IfNetGetCmdServerInfo, QNetGetServerInfoReq,
                 QNetGetServerInfoRes, "{CAE144FD-D6AA-4B38-ADCB-12B01577B143}"_guid,
                 "NetGetCmdServerInfo")
KIV_COMMAND_TYPE(QNetSetCmdClientInfo, IfNetSetCmdClientInfo, QNetSetClientInfoReq,
                 QNetSetClientInfoRes, "{D3912E13-0F7B-476E-8DD3-D58605B16FFF}"_guid,
                 "NetSetCmdClientInfo")
KIV_COMMAND_TYPE(QNetGetCmdClientInfo, IfNetGetCmdClientInfo, QNetGetClientInfoReq,
                 QNetGetClientInfoRes, "{B8A5FC90-D405-4960-8D2D-9C40316EF66D}"_guid,
                 "NetGetCmdClientInfo")
KIV_COMMAND_TYPE(QNetGetLoggedUsers, IfNetGetLoggedUsers, QNetGetLoggedUsersReq,
                 QNetGetLoggedUsersRes, "{5CEBC242-DB71-4118-A5AE-11C8027FDEE7}"_guid,
                 "NetGetLoggedUsers")
KIV_COMMAND_TYPE(QNetGetBlockedUsers, IfNetGetBlockedUsers, QNetGetBlockedUsersReq,
                 QNetGetBlockedUsersRes, "{3489F7CA-4A40-4610-A5C2-BD35A753855C}"_guid,
                 "NetGetBlockedUsers")
KIV_COMMAND_TYPE(QNetBlockUser, IfNetBlockUser, QNetBlockUserReq, QNetBlockUserRes,
                 "{B162520A-36A0-4E88-8F7A-3EEE06BFD20B}"_guid, "NetBlockUser")

#include "core/messaging/qcmdservermessages.h"

// Field order is the wire order and the XML child order.

KIV_RECORD_LAYOUT(QNetBlockedUser, "cmd_server_messages", KIV_FIELD(login), KIV_FIELD(address),
                  KIV_FIELD(blockEndTime))
KIV_RECORD_LAYOUT(QNetLoggedUser, "cmd_server_messages", KIV_FIELD(login), KIV_FIELD(address),
                  KIV_FIELD(port), KIV_FIELD(loginTime))
KIV_RECORD_LAYOUT(QNetServerInfo, "cmd_server_messages", KIV_FIELD(port),
                  KIV_FIELD(networkInterface), KIV_FIELD(enabled))
KIV_RECORD_LAYOUT(QNetClientInfo, "cmd_server_messages", KIV_FIELD(port), KIV_FIELD(address),
                  KIV_FIELD(enabled), KIV_FIELD(login), KIV_FIELD(password), KIV_FIELD(authType))
KIV_RECORD_LAYOUT(QNetUserData, "cmd_server_messages", KIV_FIELD(dvrLogin), KIV_FIELD(dvrPassword),
                  KIV_FIELD(userData), KIV_FIELD(timeout), KIV_FIELD(message))
KIV_RECORD_LAYOUT(QNetUserBlockedData, "cmd_server_messages", KIV_FIELD(user))
KIV_RECORD_LAYOUT(QNetSchemaData, "cmd_server_messages", KIV_FIELD(schema))
KIV_RECORD_LAYOUT(QNetLoginData, "cmd_server_messages", KIV_FIELD(login), KIV_FIELD(password),
                  KIV_FIELD(authType), KIV_FIELD(authData))
KIV_RECORD_LAYOUT(QNetLoginStatus, "cmd_server_messages", KIV_FIELD(status), KIV_FIELD(reason),
                  KIV_FIELD(userLogin), KIV_FIELD(userDescription), KIV_FIELD(data))
KIV_RECORD_LAYOUT(QNetAuthData, "cmd_server_messages", KIV_FIELD(reserved), KIV_FIELD(authData))
KIV_RECORD_LAYOUT(QNetSetServerInfoReq, "cmd_server_messages", KIV_FIELD(info))
KIV_RECORD_LAYOUT(QNetSetServerInfoRes, "cmd_server_messages")
KIV_RECORD_LAYOUT(QNetGetServerInfoReq, "cmd_server_messages")
KIV_RECORD_LAYOUT(QNetGetServerInfoRes, "cmd_server_messages", KIV_FIELD(info))
KIV_RECORD_LAYOUT(QNetSetClientInfoReq, "cmd_server_messages", KIV_FIELD(info))
KIV_RECORD_LAYOUT(QNetSetClientInfoRes, "cmd_server_messages")
KIV_RECORD_LAYOUT(QNetGetClientInfoReq, "cmd_server_messages")
KIV_RECORD_LAYOUT(QNetGetClientInfoRes, "cmd_server_messages", KIV_FIELD(info))
KIV_RECORD_LAYOUT(QNetGetLoggedUsersReq, "cmd_server_messages")
KIV_RECORD_LAYOUT(QNetGetLoggedUsersRes, "cmd_server_messages", KIV_FIELD(users))
KIV_RECORD_LAYOUT(QNetGetBlockedUsersReq, "cmd_server_messages")
KIV_RECORD_LAYOUT(QNetGetBlockedUsersRes, "cmd_server_messages", KIV_FIELD(users))
KIV_RECORD_LAYOUT(QNetBlockUserReq, "cmd_server_messages", KIV_FIELD(user),
                  KIV_FIELD(removeBlockade))
KIV_RECORD_LAYOUT(QNetBlockUserRes, "cmd_server_messages")

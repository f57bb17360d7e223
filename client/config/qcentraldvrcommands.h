#pragma once

// The central-server commands and the recorder-change message through which
// the client edits the central server's recorder tree and fills the recorder
// wizard. Their classes come with the core plug-ins that serve them (the
// recorder controller "DvrController" and the events server); the client
// fixes only what it relies on: each interface id and the records it writes
// and reads, field by field in wire order.
//
// A command created through the IO manager under one of these ids carries
// the records named beside it (request() and response()).

#include "client/base/qdvrconfigdata.h"
#include "client/config/qcentralserverconfigdata.h"
#include "client/config/qdvrupdatedata.h"
#include "core/messaging/ifmsg.h"

// A record without fields: the response of the tree edits.
struct QCentralEmptyRecord
{
    static const QMsgRecordDesc &recordDesc();
};

// Request of IfCentralAddDvr.
struct QCentralAddDvrRequest
{
    QString parentGroupId;
    qint32 reserved = 0; // not written by the client
    QDvrConfigData dvr;

    static const QMsgRecordDesc &recordDesc();
};

// Request of IfCentralAddGroup.
struct QCentralAddGroupRequest
{
    QString groupId;
    QString parentGroupId;
    QString name;

    static const QMsgRecordDesc &recordDesc();
};

// Request of IfCentralConfigureDvr: attaches a recorder to the central server
// (attach true) or detaches it.
struct QCentralConfigureDvrRequest
{
    QString address;
    qint32 port = 0; // the recorder's port + 1
    QString adminLogin;
    QString adminPassword;
    bool attach = false;
    QCentralServerConfigData server;
    qint64 reportIntervalMs = 0;

    static const QMsgRecordDesc &recordDesc();
};

// Response of IfCentralConfigureDvr.
struct QCentralConfigureDvrResponse
{
    QString dvrId;
    QString serverTag;

    static const QMsgRecordDesc &recordDesc();
};

// Request of IfCentralDelDvr.
struct QCentralDelDvrRequest
{
    QString dvrId;

    static const QMsgRecordDesc &recordDesc();
};

// Request of IfCentralDelGroup.
struct QCentralDelGroupRequest
{
    QString groupId;

    static const QMsgRecordDesc &recordDesc();
};

// Request of IfCentralRenameGroup.
struct QCentralRenameGroupRequest
{
    QString groupId;
    QString name;

    static const QMsgRecordDesc &recordDesc();
};

// Request of IfCentralMoveElement.
struct QCentralMoveElementRequest
{
    QString elementId; // recorder or group
    QString parentId;

    static const QMsgRecordDesc &recordDesc();
};

// Response of IfCentralGetServerInfo (sent to the events server).
struct QCentralGetServerInfoResponse
{
    QString address;
    qint32 port = 0;
    QString password;

    static const QMsgRecordDesc &recordDesc();
};

// Response of IfCentralGetWanAddress (sent to the events server).
struct QCentralGetWanAddressResponse
{
    QString address;

    static const QMsgRecordDesc &recordDesc();
};

// Data record of IfCentralDvrChanged: it begins with the recorder id.
struct QCentralDvrChangedData
{
    QString dvrId;

    static const QMsgRecordDesc &recordDesc();
};

#define KIV_CENTRAL_INTERFACE(Interface, BaseInterface, Iid)                                       \
    class Interface : public BaseInterface                                                         \
    {                                                                                              \
    public:                                                                                        \
        using Base = BaseInterface;                                                                \
        static constexpr GUID IID = Iid;                                                           \
    };

// Request QCentralAddDvrRequest, response QCentralEmptyRecord.
KIV_CENTRAL_INTERFACE(IfCentralAddDvr, IfCmd, "{FB0D6949-6062-4F58-A3EF-D1F65D786E4A}"_guid)
// Request QCentralAddGroupRequest, response QCentralEmptyRecord.
KIV_CENTRAL_INTERFACE(IfCentralAddGroup, IfCmd, "{97152425-29A2-4CD6-A0E1-3FD6D727C3AD}"_guid)
// Request QCentralConfigureDvrRequest, response QCentralConfigureDvrResponse.
KIV_CENTRAL_INTERFACE(IfCentralConfigureDvr, IfCmd,
                      "{3E1E4FA1-CE96-4DAD-9AC8-EAC1E193EA38}"_guid)
// Request QCentralDelDvrRequest, response QCentralEmptyRecord.
KIV_CENTRAL_INTERFACE(IfCentralDelDvr, IfCmd, "{4E613D53-139A-4150-9BBB-FDE04BDEEEDC}"_guid)
// Request QCentralDelGroupRequest, response QCentralEmptyRecord.
KIV_CENTRAL_INTERFACE(IfCentralDelGroup, IfCmd, "{37096E56-138F-446A-A19E-917101A93316}"_guid)
// Request QDvrUpdateData, response QCentralEmptyRecord.
KIV_CENTRAL_INTERFACE(IfCentralUpdateDvr, IfCmd, "{F8313A1F-BA29-48A9-B83E-8FE8D4610596}"_guid)
// Request QCentralRenameGroupRequest, response QCentralEmptyRecord.
KIV_CENTRAL_INTERFACE(IfCentralRenameGroup, IfCmd,
                      "{B8FC20DD-4984-4413-9678-5C6EB432450A}"_guid)
// Request QCentralMoveElementRequest, response QCentralEmptyRecord.
KIV_CENTRAL_INTERFACE(IfCentralMoveElement, IfCmd,
                      "{CD540D86-7B4D-4E6E-959A-F4F5239928B3}"_guid)
// Request QCentralEmptyRecord, response QCentralGetServerInfoResponse.
KIV_CENTRAL_INTERFACE(IfCentralGetServerInfo, IfCmd,
                      "{F293737B-477C-4658-91A5-152362A2F12E}"_guid)
// Request QCentralEmptyRecord, response QCentralGetWanAddressResponse.
KIV_CENTRAL_INTERFACE(IfCentralGetWanAddress, IfCmd,
                      "{C8844E9B-29FF-4136-8052-BF218F484404}"_guid)
// A message with the data record QCentralDvrChangedData.
KIV_CENTRAL_INTERFACE(IfCentralDvrChanged, IfMsg, "{78C71B4C-749F-4B60-A7C2-2E2BF72EA102}"_guid)

#undef KIV_CENTRAL_INTERFACE

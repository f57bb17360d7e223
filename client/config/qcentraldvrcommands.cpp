/*
 * Gives each record of the central-server commands and of the recorder-change message its
 * recordDesc(), the description of its fields for messaging. Each layout names the fields in the
 * order they travel, so moving, adding or dropping an entry changes what the other side reads. A
 * change here has to go together with the struct in the header and with the plug-in that serves
 * the command.
 */
#include "client/config/qcentraldvrcommands.h"

// A record without fields still needs a layout, because tree edits answer with it and two queries
// send it as their request.
KIV_RECORD_LAYOUT(QCentralEmptyRecord, "central_messages")
KIV_RECORD_LAYOUT(QCentralAddDvrRequest, "central_messages", KIV_FIELD(parentGroupId),
                  KIV_FIELD(reserved), KIV_FIELD(dvr))
KIV_RECORD_LAYOUT(QCentralAddGroupRequest, "central_messages", KIV_FIELD(groupId),
                  KIV_FIELD(parentGroupId), KIV_FIELD(name))
KIV_RECORD_LAYOUT(QCentralConfigureDvrRequest, "central_messages", KIV_FIELD(address),
                  KIV_FIELD(port), KIV_FIELD(adminLogin), KIV_FIELD(adminPassword),
                  KIV_FIELD(attach), KIV_FIELD(server), KIV_FIELD(reportIntervalMs))
KIV_RECORD_LAYOUT(QCentralConfigureDvrResponse, "central_messages", KIV_FIELD(dvrId),
                  KIV_FIELD(serverTag))
KIV_RECORD_LAYOUT(QCentralDelDvrRequest, "central_messages", KIV_FIELD(dvrId))
KIV_RECORD_LAYOUT(QCentralDelGroupRequest, "central_messages", KIV_FIELD(groupId))
KIV_RECORD_LAYOUT(QCentralRenameGroupRequest, "central_messages", KIV_FIELD(groupId),
                  KIV_FIELD(name))
KIV_RECORD_LAYOUT(QCentralMoveElementRequest, "central_messages", KIV_FIELD(elementId),
                  KIV_FIELD(parentId))
KIV_RECORD_LAYOUT(QCentralGetServerInfoResponse, "central_messages", KIV_FIELD(address),
                  KIV_FIELD(port), KIV_FIELD(password))
KIV_RECORD_LAYOUT(QCentralGetWanAddressResponse, "central_messages", KIV_FIELD(address))
KIV_RECORD_LAYOUT(QCentralDvrChangedData, "central_messages", KIV_FIELD(dvrId))

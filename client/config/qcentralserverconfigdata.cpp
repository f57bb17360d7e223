/*
 * Lists the central-server settings in wire order, reserved fields included to hold their places.
 */
#include "client/config/qcentralserverconfigdata.h"

KIV_RECORD_LAYOUT(QCentralServerConfigData, "central_messages", KIV_FIELD(address),
                  KIV_FIELD(port), KIV_FIELD(reserved1), KIV_FIELD(password),
                  KIV_FIELD(reserved2), KIV_FIELD(flag))

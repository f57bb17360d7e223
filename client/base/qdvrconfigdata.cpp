/*
 * Binds the members of QDvrConfigData to a record layout labelled "central_messages"; the list
 * names every member in declaration order, so adding or moving one means changing both places.
 */
#include "client/base/qdvrconfigdata.h"

KIV_RECORD_LAYOUT(QDvrConfigData, "central_messages", KIV_FIELD(id), KIV_FIELD(name),
                  KIV_FIELD(description), KIV_FIELD(serverTag), KIV_FIELD(type),
                  KIV_FIELD(address), KIV_FIELD(port), KIV_FIELD(backupPort),
                  KIV_FIELD(adminLogin), KIV_FIELD(adminPassword), KIV_FIELD(userLogin),
                  KIV_FIELD(userPassword), KIV_FIELD(reportInterval), KIV_FIELD(wizardFlag),
                  KIV_FIELD(reserved1), KIV_FIELD(reserved2), KIV_FIELD(reserved3),
                  KIV_FIELD(reserved4), KIV_FIELD(extra))

/*
 * Lists the ten fields of QDvrUpdateData for its message layout, in the order the struct declares
 * them.
 */
#include "client/config/qdvrupdatedata.h"

KIV_RECORD_LAYOUT(QDvrUpdateData, "central_messages", KIV_FIELD(id), KIV_FIELD(name),
                  KIV_FIELD(description), KIV_FIELD(address), KIV_FIELD(port),
                  KIV_FIELD(backupPort), KIV_FIELD(adminLogin), KIV_FIELD(adminPassword),
                  KIV_FIELD(userLogin), KIV_FIELD(userPassword))

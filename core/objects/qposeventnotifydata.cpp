/*
 * Describes the fields of the two point-of-sale records for messaging; the outer layout nests the
 * event and adds the two auxCamera fields. Fields are listed in declaration order, and one added
 * to a struct must be listed here to become part of its layout.
 */
#include "core/objects/qposeventnotifydata.h"

KIV_RECORD_LAYOUT(QPosEvent, "pos_messages", KIV_FIELD(id), KIV_FIELD(posId),
                  KIV_FIELD(transactionId), KIV_FIELD(groupId), KIV_FIELD(time),
                  KIV_FIELD(localTime), KIV_FIELD(type), KIV_FIELD(name), KIV_FIELD(code),
                  KIV_FIELD(quantity), KIV_FIELD(unitPrice), KIV_FIELD(totalPrice),
                  KIV_FIELD(discount), KIV_FIELD(toPay), KIV_FIELD(paymentType), KIV_FIELD(payment),
                  KIV_FIELD(change), KIV_FIELD(tax), KIV_FIELD(cardNo), KIV_FIELD(cashier),
                  KIV_FIELD(value), KIV_FIELD(data), KIV_FIELD(textOSD), KIV_FIELD(rawData),
                  KIV_FIELD(cashierName))

KIV_RECORD_LAYOUT(QPosEventNotifyData, "pos_messages", KIV_FIELD(event), KIV_FIELD(auxCamera1),
                  KIV_FIELD(auxCamera2))

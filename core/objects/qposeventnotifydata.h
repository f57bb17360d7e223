#pragma once

#include "core/messaging/qmsgrecorddesc.h"

#include <QtCore/QString>
#include <QtCore/QtGlobal>

#include <array>

// One receipt line or receipt event reported by a cash register behind a
// recorder. Plain copyable record; its wire layout is in the source file.
struct QPosEvent
{
    qint64 id = 0;
    qint32 posId = 0;
    qint64 transactionId = -1;
    // Equal for every event of one receipt group.
    qint64 groupId = -1;
    qint64 time = 0;
    qint64 localTime = 0;
    qint32 type = 0;
    QString name;
    QString code;
    qint64 quantity = 0;
    qint64 unitPrice = 0;
    qint64 totalPrice = 0;
    qint64 discount = 0;
    qint64 toPay = 0;
    QString paymentType;
    qint64 payment = 0;
    qint64 change = 0;
    qint64 tax = 0;
    QString cardNo;
    qint64 cashier = -1;
    std::array<qint64, 4> value{};
    std::array<QString, 4> data;
    QString textOSD;
    QString rawData;
    QString cashierName;

    static const QMsgRecordDesc &recordDesc();
};

// The data record of the recorder's point-of-sale event message.
struct QPosEventNotifyData
{
    QPosEvent event;
    qint32 auxCamera1 = -1;
    qint32 auxCamera2 = -1;

    static const QMsgRecordDesc &recordDesc();
};

/*
 * Defines the data contract for configuring scheduler items: plain records for what goes in and
 * out, and one interface per command that ties a request type, a response type and an id together.
 * A caller fills a Set request to store an item's values, or sends the shared item request and
 * receives the same values in a response. Code that handles a command can take both record types
 * from its interface, which is why the type factories name only the Set and Get interfaces as
 * template arguments for their commands.
 */
#pragma once

// Configuration commands of the core's scheduler item types: one Set and one
// Get command per type. The core fixes their interfaces and records; the
// command classes and their allocators come with the scheduler engine, which
// registers them with the IO manager under these ids, each class being
// QCmd<IfX::Request, IfX::Response, IfX>.
//
// Every request begins with the task name and the item name; a Get request
// holds nothing else and a Set response is empty. Durations travel in whole
// seconds, the date range in milliseconds since 1970 UTC. Records form the
// XML group "scheduler_messages".

#include "core/messaging/ifmsg.h"
#include "core/messaging/qmsgrecorddesc.h"

#include <QtCore/QStringList>

#include <array>

// The Get request of every type.
struct QSchedulerItemRequest
{
    QString taskName;
    QString itemName;

    static const QMsgRecordDesc &recordDesc();
    // Compares both names with QString equality, so case counts: a request for "Door" differs from
    // one for "door".
    friend bool operator==(const QSchedulerItemRequest &, const QSchedulerItemRequest &) = default;
};

// The Set response of every type.
struct QSchedulerSetResponse
{
    static const QMsgRecordDesc &recordDesc();
    friend bool operator==(const QSchedulerSetResponse &, const QSchedulerSetResponse &) = default;
};

// Events and conditions.

struct QSetSchedulerOutputEventRequest
{
    QString taskName;
    QString itemName;
    QString outputId;
    // Whole seconds in 32 bits: code that turns them into milliseconds has to widen the value
    // first, as 2147484 * 1000 no longer fits a qint32.
    qint32 activationTime = 0; // seconds

    static const QMsgRecordDesc &recordDesc();
};

// Carries the choices besides the stored values, so a single Get gives a client both the outputs
// to pick from and the one picked now.
struct QGetSchedulerOutputEventResponse
{
    QString objects; // XML: one "item" element listing the outputs
    QString outputId;
    qint32 activationTime = 0;

    static const QMsgRecordDesc &recordDesc();
};

struct QSetSchedulerInputEventRequest
{
    QString taskName;
    QString itemName;
    QString inputId;
    qint32 activationTime = 0;

    static const QMsgRecordDesc &recordDesc();
};

struct QGetSchedulerInputEventResponse
{
    QString objects;
    QString inputId;
    qint32 activationTime = 0;

    static const QMsgRecordDesc &recordDesc();
};

struct QSetVideoMotionEventRequest
{
    QString taskName;
    QString itemName;
    QString videoId;
    qint32 activationTime = 0;
    // Windows count from 1 but bits from 0: windows 1 and 3 give 1 + 4 = 5, and window 32 is the
    // highest the mask can hold. The default 0 has no window's bit set.
    quint32 windowMask = 0; // bit i: motion window i + 1

    static const QMsgRecordDesc &recordDesc();
};

struct QGetVideoMotionEventResponse
{
    QString objects;
    QString videoId;
    qint32 activationTime = 0;
    quint32 windowMask = 0;

    static const QMsgRecordDesc &recordDesc();
};

struct QSetVideoNoSignalEventRequest
{
    QString taskName;
    QString itemName;
    QString videoId;
    qint32 activationTime = 0;

    static const QMsgRecordDesc &recordDesc();
};

struct QGetVideoNoSignalEventResponse
{
    QString objects;
    QString videoId;
    qint32 activationTime = 0;

    static const QMsgRecordDesc &recordDesc();
};

struct QSetNoDeviceEventRequest
{
    QString taskName;
    QString itemName;
    QString deviceId;
    qint32 activationTime = 0;

    static const QMsgRecordDesc &recordDesc();
};

struct QGetNoDeviceEventResponse
{
    QString objects; // the recorders
    QString deviceId;
    qint32 activationTime = 0;

    static const QMsgRecordDesc &recordDesc();
};

// QSchedulerDatesEvent reads the range as half open: beginTime belongs to it, endTime no longer
// does. The whole UTC day of 1 January 2024 is thus 1704067200000 to 1704153600000, which are
// 86400000 apart. A range whose endTime is not greater than its beginTime is stored as well, but
// no check is started for it.
struct QSetTaskDatesRequest
{
    QString taskName;
    QString itemName;
    // Needs 64 bits: even an unsigned 32-bit count of milliseconds would run out in February 1970.
    qint64 beginTime = 0; // milliseconds since 1970 UTC; 0: not set
    qint64 endTime = 0;

    static const QMsgRecordDesc &recordDesc();
};

// There is no objects list here, since a date range refers to no output, input, video or device to
// choose from.
struct QGetTaskDatesResponse
{
    qint64 beginTime = 0;
    qint64 endTime = 0;

    static const QMsgRecordDesc &recordDesc();
};

// The week: entry column + row * 96 is quarter hour `column` (0: 00:00-00:14)
// of day `row` (0: Monday); one byte per entry on the wire, no count.
using QSchedulerWeek = std::array<bool, 672>;

struct QSetTimeTableRequest
{
    QString taskName;
    QString itemName;
    QString title;
    // The size is 7 days * 96 quarter hours = 672. Tuesday 08:30 is column 8 * 4 + 2 = 34 of row
    // 1, so its entry is 34 + 96 = 130; the last one, 671, is Sunday 23:45. The braces set all
    // entries to false; without them a local record would start with indeterminate values.
    QSchedulerWeek week {};

    static const QMsgRecordDesc &recordDesc();
};

struct QGetTimeTableResponse
{
    QString title;
    QSchedulerWeek week {};

    static const QMsgRecordDesc &recordDesc();
};

// Actions.

struct QSetSchedulerOutputActionRequest
{
    QString taskName;
    QString itemName;
    QString outputId;
    qint32 delayTime = 0; // seconds
    bool persistent = false;

    static const QMsgRecordDesc &recordDesc();
};

struct QGetSchedulerOutputActionResponse
{
    QString objects;
    QString outputId;
    qint32 delayTime = 0;
    bool persistent = false;

    static const QMsgRecordDesc &recordDesc();
};

struct QSetPtzPresetRequest
{
    QString taskName;
    QString itemName;
    QString videoId;
    qint32 preset = 0;
    qint32 waitTime = 0; // seconds

    static const QMsgRecordDesc &recordDesc();
};

struct QGetPtzPresetResponse
{
    QString objects;
    QString videoId;
    qint32 preset = 0;
    qint32 waitTime = 0;

    static const QMsgRecordDesc &recordDesc();
};

// Adds a second preset to the fields of QSetPtzPresetRequest but keeps a single waitTime, so the
// record cannot express a separate wait for each preset.
struct QSetPtzPresetsRequest
{
    QString taskName;
    QString itemName;
    QString videoId;
    qint32 preset1 = 0;
    qint32 preset2 = 0;
    qint32 waitTime = 0; // seconds

    static const QMsgRecordDesc &recordDesc();
};

struct QGetPtzPresetsResponse
{
    QString objects;
    QString videoId;
    qint32 preset1 = 0;
    qint32 preset2 = 0;
    qint32 waitTime = 0;

    static const QMsgRecordDesc &recordDesc();
};

struct QSetStartProgramRequest
{
    QString taskName;
    QString itemName;
    QString programName;
    // One entry per argument, apart from the program name, so an argument with spaces such as "my
    // file.txt" stays one entry and needs no quoting in the record.
    QStringList programArgs;

    static const QMsgRecordDesc &recordDesc();
};

struct QGetStartProgramResponse
{
    QString programName;
    QStringList programArgs;

    static const QMsgRecordDesc &recordDesc();
};

// Declares the command interface `Interface` with its records.
#define KIV_SCHEDULER_COMMAND(Interface, RequestRecord, ResponseRecord, Iid)                       \
    class Interface : public IfCmd                                                                 \
    {                                                                                              \
    public:                                                                                        \
        using Base = IfCmd;                                                                        \
        using Request = RequestRecord;                                                             \
        using Response = ResponseRecord;                                                           \
        static constexpr GUID IID = Iid;                                                           \
    };

// Each use makes a distinct class that adds only type names and an id to IfCmd. All Get commands
// share QSchedulerItemRequest and all Set commands share QSchedulerSetResponse, so these records
// do not tell commands apart; the interface and its id do. The ids must stay unique, and changing
// one cuts off a peer that still uses the old value. A new item type needs a Set and Get pair
// here, layouts for its own records and a registration that names both interfaces.
KIV_SCHEDULER_COMMAND(IfSetSchedulerOutputEvent, QSetSchedulerOutputEventRequest,
                      QSchedulerSetResponse, "{BD78BCAB-9D7F-4F62-B0E4-0430172FD555}"_guid)
KIV_SCHEDULER_COMMAND(IfGetSchedulerOutputEvent, QSchedulerItemRequest,
                      QGetSchedulerOutputEventResponse,
                      "{C3ABEC85-B0F1-4890-8036-51A380323BF2}"_guid)
KIV_SCHEDULER_COMMAND(IfSetSchedulerInputEvent, QSetSchedulerInputEventRequest,
                      QSchedulerSetResponse, "{6C736A72-A928-4CC0-9A87-7FCAC6DE9C3B}"_guid)
KIV_SCHEDULER_COMMAND(IfGetSchedulerInputEvent, QSchedulerItemRequest,
                      QGetSchedulerInputEventResponse,
                      "{D1BFFB3D-58FB-4923-8978-70BE3A2050AD}"_guid)
KIV_SCHEDULER_COMMAND(IfSetVideoMotionEvent, QSetVideoMotionEventRequest, QSchedulerSetResponse,
                      "{42A93989-3D2E-4E83-9B9F-EFAB9992EA53}"_guid)
KIV_SCHEDULER_COMMAND(IfGetVideoMotionEvent, QSchedulerItemRequest, QGetVideoMotionEventResponse,
                      "{64BB78BE-6C53-404F-A0A0-C150FA680369}"_guid)
KIV_SCHEDULER_COMMAND(IfSetVideoNoSignalEvent, QSetVideoNoSignalEventRequest, QSchedulerSetResponse,
                      "{5A45E370-3E40-4258-BFED-3D733415A2F7}"_guid)
KIV_SCHEDULER_COMMAND(IfGetVideoNoSignalEvent, QSchedulerItemRequest,
                      QGetVideoNoSignalEventResponse, "{210D3C5C-F2B3-4B5F-9221-6164A229313C}"_guid)
KIV_SCHEDULER_COMMAND(IfSetTaskDates, QSetTaskDatesRequest, QSchedulerSetResponse,
                      "{2CA6292B-8C15-4271-8259-F0A562B3FC7F}"_guid)
KIV_SCHEDULER_COMMAND(IfGetTaskDates, QSchedulerItemRequest, QGetTaskDatesResponse,
                      "{EF56008B-E420-49D4-B745-68F9BB1FA2EF}"_guid)
KIV_SCHEDULER_COMMAND(IfSetTimeTable, QSetTimeTableRequest, QSchedulerSetResponse,
                      "{80885A8E-DB96-4567-9355-DD1B9B21466A}"_guid)
KIV_SCHEDULER_COMMAND(IfGetTimeTable, QSchedulerItemRequest, QGetTimeTableResponse,
                      "{E4686D1D-17F7-4447-A6AD-EACB9D6574F8}"_guid)
KIV_SCHEDULER_COMMAND(IfSetNoDeviceEvent, QSetNoDeviceEventRequest, QSchedulerSetResponse,
                      "{8C8E4333-EF40-46C0-B045-CA2749AFE602}"_guid)
KIV_SCHEDULER_COMMAND(IfGetNoDeviceEvent, QSchedulerItemRequest, QGetNoDeviceEventResponse,
                      "{01FAFDDE-1982-4FCE-8E3C-A837E4B00C1C}"_guid)
KIV_SCHEDULER_COMMAND(IfSetSchedulerOutputAction, QSetSchedulerOutputActionRequest,
                      QSchedulerSetResponse, "{733979C3-0D90-49D0-B047-DE429E9B685E}"_guid)
KIV_SCHEDULER_COMMAND(IfGetSchedulerOutputAction, QSchedulerItemRequest,
                      QGetSchedulerOutputActionResponse,
                      "{CBB8AE15-FBCB-4E9F-A502-6256FB4AED02}"_guid)
KIV_SCHEDULER_COMMAND(IfSetPtzPreset, QSetPtzPresetRequest, QSchedulerSetResponse,
                      "{650ACE4B-800D-40F7-A7DB-4BFCE95590DB}"_guid)
KIV_SCHEDULER_COMMAND(IfGetPtzPreset, QSchedulerItemRequest, QGetPtzPresetResponse,
                      "{BC1C646C-7FB3-402F-9251-F94E88EC86CD}"_guid)
KIV_SCHEDULER_COMMAND(IfSetPtzPresets, QSetPtzPresetsRequest, QSchedulerSetResponse,
                      "{53DA2018-3A83-4F93-82BA-EFD2AD507DC6}"_guid)
KIV_SCHEDULER_COMMAND(IfGetPtzPresets, QSchedulerItemRequest, QGetPtzPresetsResponse,
                      "{6179A2D8-5815-4156-9780-220DAE568521}"_guid)
KIV_SCHEDULER_COMMAND(IfSetStartProgram, QSetStartProgramRequest, QSchedulerSetResponse,
                      "{E8B11E96-605C-46B8-A182-24C0B6CECC0F}"_guid)
KIV_SCHEDULER_COMMAND(IfGetStartProgram, QSchedulerItemRequest, QGetStartProgramResponse,
                      "{19B46B69-F828-4338-8A3E-35908EF83468}"_guid)

#pragma once

// Configuration commands of the client's own scheduler action types. The
// client fixes their interfaces and records; the command classes come with
// the scheduler engine (QCmd<IfX::Request, IfX::Response, IfX>). Every
// request begins with the task name and the item name; a Get request holds
// nothing else and a Set response is empty.

#include "core/scheduler/qschedulercommands.h"

struct QSetLayoutActionRequest
{
    QString taskName;
    QString itemName;
    QString monitor; // the window's name
    QString layout; // the layout's object id

    static const QMsgRecordDesc &recordDesc();
};

struct QGetLayoutActionResponse
{
    QString monitor;
    QString layout;

    static const QMsgRecordDesc &recordDesc();
};

struct QSetMessageActionRequest
{
    QString taskName;
    QString itemName;
    QString message;
    QString action; // a client action name attached to the message

    static const QMsgRecordDesc &recordDesc();
};

struct QGetMessageActionResponse
{
    QString message;
    QString action;

    static const QMsgRecordDesc &recordDesc();
};

struct QSetAudioActionRequest
{
    QString taskName;
    QString itemName;
    QString audio; // the audio channel's object name

    static const QMsgRecordDesc &recordDesc();
};

struct QGetAudioActionResponse
{
    QString objects; // XML: one "item" element listing the audio channels
    QString audio;

    static const QMsgRecordDesc &recordDesc();
};

struct QSetPlaySoundActionRequest
{
    QString taskName;
    QString itemName;
    QString mediaSource; // path of a sound file

    static const QMsgRecordDesc &recordDesc();
};

struct QGetPlaySoundActionResponse
{
    QString mediaSource;

    static const QMsgRecordDesc &recordDesc();
};

KIV_SCHEDULER_COMMAND(IfSetLayoutAction, QSetLayoutActionRequest, QSchedulerSetResponse,
                      "{BB712FCD-96C9-4E73-82E8-61C10DD6EF6D}"_guid)
KIV_SCHEDULER_COMMAND(IfGetLayoutAction, QSchedulerItemRequest, QGetLayoutActionResponse,
                      "{95D17484-39A7-4B99-8311-75BDD6EB9432}"_guid)
KIV_SCHEDULER_COMMAND(IfSetMessageAction, QSetMessageActionRequest, QSchedulerSetResponse,
                      "{96138570-477F-43FC-BBE0-CE6785A726E3}"_guid)
KIV_SCHEDULER_COMMAND(IfGetMessageAction, QSchedulerItemRequest, QGetMessageActionResponse,
                      "{35CCBFB5-68C4-4077-BEC5-0DEEC8A13E28}"_guid)
KIV_SCHEDULER_COMMAND(IfSetAudioAction, QSetAudioActionRequest, QSchedulerSetResponse,
                      "{FF78A167-10F3-40E4-98B4-84E896302769}"_guid)
KIV_SCHEDULER_COMMAND(IfGetAudioAction, QSchedulerItemRequest, QGetAudioActionResponse,
                      "{7B071CC6-F78A-42DF-9AC7-8001B0C64C39}"_guid)
KIV_SCHEDULER_COMMAND(IfSetPlaySoundAction, QSetPlaySoundActionRequest, QSchedulerSetResponse,
                      "{3BEF4BB0-9D06-4689-84B2-D5D123FDFCD2}"_guid)
KIV_SCHEDULER_COMMAND(IfGetPlaySoundAction, QSchedulerItemRequest, QGetPlaySoundActionResponse,
                      "{376BCCE3-993A-49EA-8515-DEB39EB86702}"_guid)

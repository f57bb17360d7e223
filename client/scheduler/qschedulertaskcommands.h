#pragma once

// Task-level commands of the scheduler object. The client fixes their
// interfaces and records; the command classes and their allocators come with
// the scheduler engine, which registers them with the IO manager under these
// ids, each class being QCmd<IfX::Request, IfX::Response, IfX>.

#include "core/scheduler/qschedulercommands.h"

#include <QtCore/QList>

// One task as the engine keeps it. `name` is the task's key ("task.001"),
// `title` the text the operator typed; a task's items change only while it is
// disabled.
struct SchedulerTaskInfo
{
    QString name;
    QString title;
    bool enabled = false;

    static const QMsgRecordDesc &recordDesc();
    friend bool operator==(const SchedulerTaskInfo &, const SchedulerTaskInfo &) = default;
};

// A request or response without fields.
struct QSchedulerNoRecord
{
    static const QMsgRecordDesc &recordDesc();
};

struct QGetSchedulerTasksResponse
{
    QList<SchedulerTaskInfo> tasks;

    static const QMsgRecordDesc &recordDesc();
};

// Catalogues of the item types, one XML text per kind.
struct QGetSchedulerItemTypesResponse
{
    QString eventTypes;
    QString conditionTypes;
    QString actionTypes;

    static const QMsgRecordDesc &recordDesc();
};

struct QSetSchedulerTaskRequest
{
    SchedulerTaskInfo task;

    static const QMsgRecordDesc &recordDesc();
};

// Names one task.
struct QSchedulerTaskRequest
{
    QString taskName;

    static const QMsgRecordDesc &recordDesc();
};

// The items of one task, one XML text per kind.
struct QGetSchedulerTaskConfigResponse
{
    QString events;
    QString conditions;
    QString actions;

    static const QMsgRecordDesc &recordDesc();
};

struct QAddSchedulerItemRequest
{
    QString taskName;
    QString typeName;

    static const QMsgRecordDesc &recordDesc();
};

// The id of the new item: its type name, ".", a part the engine chooses.
struct QAddSchedulerItemResponse
{
    QString itemName;

    static const QMsgRecordDesc &recordDesc();
};

KIV_SCHEDULER_COMMAND(IfGetSchedulerTasks, QSchedulerNoRecord, QGetSchedulerTasksResponse,
                      "{F317C4D9-28AA-4C1D-9460-DBA69915BA85}"_guid)
KIV_SCHEDULER_COMMAND(IfGetSchedulerItemTypes, QSchedulerNoRecord, QGetSchedulerItemTypesResponse,
                      "{CB0553EF-43D9-4B92-98CC-BF7EB9DCA2D2}"_guid)
KIV_SCHEDULER_COMMAND(IfSetSchedulerTask, QSetSchedulerTaskRequest, QSchedulerNoRecord,
                      "{F24CF7D0-C49B-4126-A6DA-C5E9A52DEBA8}"_guid)
KIV_SCHEDULER_COMMAND(IfGetSchedulerTaskConfig, QSchedulerTaskRequest,
                      QGetSchedulerTaskConfigResponse,
                      "{A573954A-0611-4EE1-B3F9-9F38B59D0A8B}"_guid)
KIV_SCHEDULER_COMMAND(IfAddSchedulerEvent, QAddSchedulerItemRequest, QAddSchedulerItemResponse,
                      "{1739A938-D155-4757-BF54-807ED8CA93C7}"_guid)
KIV_SCHEDULER_COMMAND(IfAddSchedulerCondition, QAddSchedulerItemRequest, QAddSchedulerItemResponse,
                      "{148DD028-3DEF-464B-942A-3B74C378E21D}"_guid)
KIV_SCHEDULER_COMMAND(IfAddSchedulerAction, QAddSchedulerItemRequest, QAddSchedulerItemResponse,
                      "{85FBF83A-E497-4DD9-AE66-B1E209B7C536}"_guid)
KIV_SCHEDULER_COMMAND(IfDelSchedulerEvent, QSchedulerItemRequest, QSchedulerNoRecord,
                      "{27D8061E-7FC5-4642-8B85-CAC92FCB33B7}"_guid)
KIV_SCHEDULER_COMMAND(IfDelSchedulerCondition, QSchedulerItemRequest, QSchedulerNoRecord,
                      "{11D0A6F1-DEB1-42BA-A6B8-AAEFA34F2BCD}"_guid)
KIV_SCHEDULER_COMMAND(IfDelSchedulerAction, QSchedulerItemRequest, QSchedulerNoRecord,
                      "{6781FC6C-E127-4009-BEB6-6C12F8A58330}"_guid)
KIV_SCHEDULER_COMMAND(IfDelSchedulerTask, QSchedulerTaskRequest, QSchedulerNoRecord,
                      "{FA867515-AA00-40F0-AA92-CCEA0D1A92F3}"_guid)

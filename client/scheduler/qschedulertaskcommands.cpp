/*
 * Lists the fields of the records that the task-level scheduler commands exchange, all under one
 * message group. Each list names the members of its struct in the order of their declaration, so a
 * change to a struct has to be carried over here.
 */
#include "client/scheduler/qschedulertaskcommands.h"

#define KIV_SCHEDULER_GROUP "scheduler_messages"

// This record is also the element type of QGetSchedulerTasksResponse::tasks and the `task` member
// of QSetSchedulerTaskRequest, so a change to its fields alters both of those messages.
KIV_RECORD_LAYOUT(SchedulerTaskInfo, KIV_SCHEDULER_GROUP, KIV_FIELD(name), KIV_FIELD(title),
                  KIV_FIELD(enabled))
KIV_RECORD_LAYOUT(QSchedulerNoRecord, KIV_SCHEDULER_GROUP)
KIV_RECORD_LAYOUT(QGetSchedulerTasksResponse, KIV_SCHEDULER_GROUP, KIV_FIELD(tasks))
KIV_RECORD_LAYOUT(QGetSchedulerItemTypesResponse, KIV_SCHEDULER_GROUP, KIV_FIELD(eventTypes),
                  KIV_FIELD(conditionTypes), KIV_FIELD(actionTypes))
KIV_RECORD_LAYOUT(QSetSchedulerTaskRequest, KIV_SCHEDULER_GROUP, KIV_FIELD(task))
KIV_RECORD_LAYOUT(QSchedulerTaskRequest, KIV_SCHEDULER_GROUP, KIV_FIELD(taskName))
KIV_RECORD_LAYOUT(QGetSchedulerTaskConfigResponse, KIV_SCHEDULER_GROUP, KIV_FIELD(events),
                  KIV_FIELD(conditions), KIV_FIELD(actions))
KIV_RECORD_LAYOUT(QAddSchedulerItemRequest, KIV_SCHEDULER_GROUP, KIV_FIELD(taskName),
                  KIV_FIELD(typeName))
KIV_RECORD_LAYOUT(QAddSchedulerItemResponse, KIV_SCHEDULER_GROUP, KIV_FIELD(itemName))

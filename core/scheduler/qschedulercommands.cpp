/*
 * Lists, record by record, which fields the scheduler commands exchange and under which XML group,
 * so that the structs of the header can be described through their recordDesc(). Each layout names
 * its fields in the order the struct declares them: the two names first in a request, the objects
 * list first in a response that has one, then the values. A Set request and the Get response of
 * the same type end in the same values in the same order. A value added to one struct therefore
 * needs an entry here, and usually a twin in the other record of the pair.
 */
#include "core/scheduler/qschedulercommands.h"

// One literal for all layouts, so the group cannot drift between records. It is part of the
// message format: a new spelling here renames the group for every request and response at once,
// and both sides of the exchange have to agree on it.
#define KIV_SCHEDULER_GROUP "scheduler_messages"

// Shared by all Get commands, so a field added here would enter every Get request, not just one.
// The Set response that follows has a group but no fields, because a Set has no values to return;
// it still gets a layout, as its struct declares a recordDesc() like the others.
KIV_RECORD_LAYOUT(QSchedulerItemRequest, KIV_SCHEDULER_GROUP, KIV_FIELD(taskName),
                  KIV_FIELD(itemName))
KIV_RECORD_LAYOUT(QSchedulerSetResponse, KIV_SCHEDULER_GROUP)

KIV_RECORD_LAYOUT(QSetSchedulerOutputEventRequest, KIV_SCHEDULER_GROUP, KIV_FIELD(taskName),
                  KIV_FIELD(itemName), KIV_FIELD(outputId), KIV_FIELD(activationTime))
KIV_RECORD_LAYOUT(QGetSchedulerOutputEventResponse, KIV_SCHEDULER_GROUP, KIV_FIELD(objects),
                  KIV_FIELD(outputId), KIV_FIELD(activationTime))

KIV_RECORD_LAYOUT(QSetSchedulerInputEventRequest, KIV_SCHEDULER_GROUP, KIV_FIELD(taskName),
                  KIV_FIELD(itemName), KIV_FIELD(inputId), KIV_FIELD(activationTime))
KIV_RECORD_LAYOUT(QGetSchedulerInputEventResponse, KIV_SCHEDULER_GROUP, KIV_FIELD(objects),
                  KIV_FIELD(inputId), KIV_FIELD(activationTime))

KIV_RECORD_LAYOUT(QSetVideoMotionEventRequest, KIV_SCHEDULER_GROUP, KIV_FIELD(taskName),
                  KIV_FIELD(itemName), KIV_FIELD(videoId), KIV_FIELD(activationTime),
                  KIV_FIELD(windowMask))
KIV_RECORD_LAYOUT(QGetVideoMotionEventResponse, KIV_SCHEDULER_GROUP, KIV_FIELD(objects),
                  KIV_FIELD(videoId), KIV_FIELD(activationTime), KIV_FIELD(windowMask))

KIV_RECORD_LAYOUT(QSetVideoNoSignalEventRequest, KIV_SCHEDULER_GROUP, KIV_FIELD(taskName),
                  KIV_FIELD(itemName), KIV_FIELD(videoId), KIV_FIELD(activationTime))
KIV_RECORD_LAYOUT(QGetVideoNoSignalEventResponse, KIV_SCHEDULER_GROUP, KIV_FIELD(objects),
                  KIV_FIELD(videoId), KIV_FIELD(activationTime))

KIV_RECORD_LAYOUT(QSetNoDeviceEventRequest, KIV_SCHEDULER_GROUP, KIV_FIELD(taskName),
                  KIV_FIELD(itemName), KIV_FIELD(deviceId), KIV_FIELD(activationTime))
KIV_RECORD_LAYOUT(QGetNoDeviceEventResponse, KIV_SCHEDULER_GROUP, KIV_FIELD(objects),
                  KIV_FIELD(deviceId), KIV_FIELD(activationTime))

KIV_RECORD_LAYOUT(QSetTaskDatesRequest, KIV_SCHEDULER_GROUP, KIV_FIELD(taskName),
                  KIV_FIELD(itemName), KIV_FIELD(beginTime), KIV_FIELD(endTime))
KIV_RECORD_LAYOUT(QGetTaskDatesResponse, KIV_SCHEDULER_GROUP, KIV_FIELD(beginTime),
                  KIV_FIELD(endTime))

KIV_RECORD_LAYOUT(QSetTimeTableRequest, KIV_SCHEDULER_GROUP, KIV_FIELD(taskName),
                  KIV_FIELD(itemName), KIV_FIELD(title), KIV_FIELD(week))
KIV_RECORD_LAYOUT(QGetTimeTableResponse, KIV_SCHEDULER_GROUP, KIV_FIELD(title), KIV_FIELD(week))

KIV_RECORD_LAYOUT(QSetSchedulerOutputActionRequest, KIV_SCHEDULER_GROUP, KIV_FIELD(taskName),
                  KIV_FIELD(itemName), KIV_FIELD(outputId), KIV_FIELD(delayTime),
                  KIV_FIELD(persistent))
KIV_RECORD_LAYOUT(QGetSchedulerOutputActionResponse, KIV_SCHEDULER_GROUP, KIV_FIELD(objects),
                  KIV_FIELD(outputId), KIV_FIELD(delayTime), KIV_FIELD(persistent))

KIV_RECORD_LAYOUT(QSetPtzPresetRequest, KIV_SCHEDULER_GROUP, KIV_FIELD(taskName),
                  KIV_FIELD(itemName), KIV_FIELD(videoId), KIV_FIELD(preset), KIV_FIELD(waitTime))
KIV_RECORD_LAYOUT(QGetPtzPresetResponse, KIV_SCHEDULER_GROUP, KIV_FIELD(objects),
                  KIV_FIELD(videoId), KIV_FIELD(preset), KIV_FIELD(waitTime))

KIV_RECORD_LAYOUT(QSetPtzPresetsRequest, KIV_SCHEDULER_GROUP, KIV_FIELD(taskName),
                  KIV_FIELD(itemName), KIV_FIELD(videoId), KIV_FIELD(preset1), KIV_FIELD(preset2),
                  KIV_FIELD(waitTime))
KIV_RECORD_LAYOUT(QGetPtzPresetsResponse, KIV_SCHEDULER_GROUP, KIV_FIELD(objects),
                  KIV_FIELD(videoId), KIV_FIELD(preset1), KIV_FIELD(preset2), KIV_FIELD(waitTime))

KIV_RECORD_LAYOUT(QSetStartProgramRequest, KIV_SCHEDULER_GROUP, KIV_FIELD(taskName),
                  KIV_FIELD(itemName), KIV_FIELD(programName), KIV_FIELD(programArgs))
KIV_RECORD_LAYOUT(QGetStartProgramResponse, KIV_SCHEDULER_GROUP, KIV_FIELD(programName),
                  KIV_FIELD(programArgs))

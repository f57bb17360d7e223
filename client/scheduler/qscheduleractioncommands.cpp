/*
 * Lists the fields of the client's scheduler action records, in the order in which the header
 * declares them. A field added to one of these structs needs an entry here as well. Get requests
 * and Set responses are absent because they use the shared QSchedulerItemRequest and
 * QSchedulerSetResponse.
 */
#include "client/scheduler/qscheduleractioncommands.h"

// One group name for all eight records, kept in one place so that they cannot drift apart.
#define KIV_SCHEDULER_GROUP "scheduler_messages"

KIV_RECORD_LAYOUT(QSetLayoutActionRequest, KIV_SCHEDULER_GROUP, KIV_FIELD(taskName),
                  KIV_FIELD(itemName), KIV_FIELD(monitor), KIV_FIELD(layout))
KIV_RECORD_LAYOUT(QGetLayoutActionResponse, KIV_SCHEDULER_GROUP, KIV_FIELD(monitor),
                  KIV_FIELD(layout))
KIV_RECORD_LAYOUT(QSetMessageActionRequest, KIV_SCHEDULER_GROUP, KIV_FIELD(taskName),
                  KIV_FIELD(itemName), KIV_FIELD(message), KIV_FIELD(action))
KIV_RECORD_LAYOUT(QGetMessageActionResponse, KIV_SCHEDULER_GROUP, KIV_FIELD(message),
                  KIV_FIELD(action))
KIV_RECORD_LAYOUT(QSetAudioActionRequest, KIV_SCHEDULER_GROUP, KIV_FIELD(taskName),
                  KIV_FIELD(itemName), KIV_FIELD(audio))
KIV_RECORD_LAYOUT(QGetAudioActionResponse, KIV_SCHEDULER_GROUP, KIV_FIELD(objects),
                  KIV_FIELD(audio))
KIV_RECORD_LAYOUT(QSetPlaySoundActionRequest, KIV_SCHEDULER_GROUP, KIV_FIELD(taskName),
                  KIV_FIELD(itemName), KIV_FIELD(mediaSource))
KIV_RECORD_LAYOUT(QGetPlaySoundActionResponse, KIV_SCHEDULER_GROUP, KIV_FIELD(mediaSource))

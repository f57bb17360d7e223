#include "core/messaging/qgeneralmessages.h"

// Field order is the wire order and the XML child order.

KIV_RECORD_LAYOUT(QPtzMove, "general_messages", KIV_FIELD(panSpeed), KIV_FIELD(tiltSpeed))
KIV_RECORD_LAYOUT(QPtzZoom, "general_messages", KIV_FIELD(zoomSpeed))
KIV_RECORD_LAYOUT(QPtzFocus, "general_messages", KIV_FIELD(speed))
KIV_RECORD_LAYOUT(QPtzIris, "general_messages", KIV_FIELD(speed))
KIV_RECORD_LAYOUT(QPtzPresetSave, "general_messages", KIV_FIELD(position))
KIV_RECORD_LAYOUT(QPtzPresetRecall, "general_messages", KIV_FIELD(position))
KIV_RECORD_LAYOUT(QPtzSetPresetName, "general_messages", KIV_FIELD(preset), KIV_FIELD(name))
KIV_RECORD_LAYOUT(QPtzDelPresetName, "general_messages", KIV_FIELD(preset))
KIV_RECORD_LAYOUT(QPtzAbsoluteMove, "general_messages", KIV_FIELD(panPos), KIV_FIELD(tiltPos))
KIV_RECORD_LAYOUT(QPtzCenterOnPos, "general_messages", KIV_FIELD(panPos), KIV_FIELD(tiltPos))
KIV_RECORD_LAYOUT(QPtzRelativeMove, "general_messages", KIV_FIELD(panStep), KIV_FIELD(tiltStep))
KIV_RECORD_LAYOUT(QPtzAbsoluteZoom, "general_messages", KIV_FIELD(zoomPos))
KIV_RECORD_LAYOUT(QPtzAbsoluteFocus, "general_messages", KIV_FIELD(pos))
KIV_RECORD_LAYOUT(QPtzSetHomePos, "general_messages")
KIV_RECORD_LAYOUT(QPtzGotoHomePos, "general_messages")
KIV_RECORD_LAYOUT(QPtzStartPresetTour, "general_messages", KIV_FIELD(tour))
KIV_RECORD_LAYOUT(QPtzStopPresetTour, "general_messages", KIV_FIELD(pause), KIV_FIELD(tour))
KIV_RECORD_LAYOUT(QPtzSendAuxCommand, "general_messages", KIV_FIELD(command))
KIV_RECORD_LAYOUT(QSetOutputRequest, "general_messages", KIV_FIELD(on))
KIV_RECORD_LAYOUT(QSetOutputResponse, "general_messages")
KIV_RECORD_LAYOUT(QPtzRequest, "general_messages", KIV_FIELD(type), KIV_FIELD(param0),
                  KIV_FIELD(param1), KIV_FIELD(param2), KIV_FIELD(param3), KIV_FIELD(param4),
                  KIV_FIELD(param5))
KIV_RECORD_LAYOUT(QPtzResponse, "general_messages")
KIV_RECORD_LAYOUT(QSnapshotGetRequest, "general_messages", KIV_FIELD(time), KIV_FIELD(archive),
                  KIV_FIELD(options))
KIV_RECORD_LAYOUT(QSnapshotGetResponse, "general_messages", KIV_FIELD(time), KIV_FIELD(data),
                  KIV_FIELD(options))

/*
 * Declares plain value records and ties each message to one record and each command to a pair,
 * using the type macros at the end. Many records have the same shape, so the payload alone does
 * not say what is meant: the receiver goes by the GUID of the item's interface and then casts the
 * untyped record pointer to the matching struct. All fields have defaults, so a fresh item can be
 * serialized before anything is set. The layouts in the matching source file must list the same
 * members.
 */
#pragma once

// The core's general message types: PTZ control of a camera (messages sent
// through the camera's object proxy and the generic PTZ command), output
// switching and snapshots. Their records form the XML group "general_messages".

#include "core/messaging/qcmd.h"
#include "core/messaging/qmsg.h"

// Records. The meanings of speeds, positions, steps, the PTZ request's type and
// parameters and the snapshot options are agreed between the peers; the core
// only carries them.

struct QPtzMove
{
    // Signed, so a direction can be put in the sign; no range is checked here.
    qint32 panSpeed = 0;
    qint32 tiltSpeed = 0;

    // Gives the codec the field list for reading and writing, so the record itself needs no
    // serializing code.
    static const QMsgRecordDesc &recordDesc();
    friend bool operator==(const QPtzMove &, const QPtzMove &) = default;
};

// Zoom has a message of its own: a sender who wants to pan and zoom together sends two items.
struct QPtzZoom
{
    qint32 zoomSpeed = 0;

    static const QMsgRecordDesc &recordDesc();
    friend bool operator==(const QPtzZoom &, const QPtzZoom &) = default;
};

// Same shape as QPtzIris. The cast from data() compiles with either type, so choose it by the
// message's GUID.
struct QPtzFocus
{
    qint32 speed = 0;

    static const QMsgRecordDesc &recordDesc();
    friend bool operator==(const QPtzFocus &, const QPtzFocus &) = default;
};

// Kept apart from QPtzFocus although both hold one speed, so that the iris message has a record
// type of its own.
struct QPtzIris
{
    qint32 speed = 0;

    static const QMsgRecordDesc &recordDesc();
    friend bool operator==(const QPtzIris &, const QPtzIris &) = default;
};

// Only the number travels. A name for the preset goes in a separate QPtzSetPresetName.
struct QPtzPresetSave
{
    qint32 position = 0;

    static const QMsgRecordDesc &recordDesc();
    friend bool operator==(const QPtzPresetSave &, const QPtzPresetSave &) = default;
};

// Same content as QPtzPresetSave but the opposite effect; only the message type tells saving from
// recalling.
struct QPtzPresetRecall
{
    // The default 0 is sent like any other number and does not mean "none".
    qint32 position = 0;

    static const QMsgRecordDesc &recordDesc();
    friend bool operator==(const QPtzPresetRecall &, const QPtzPresetRecall &) = default;
};

// Number and name together. Whether an empty name is acceptable is for the receiver to decide; it
// is carried as it is.
struct QPtzSetPresetName
{
    qint32 preset = 0;
    QString name;

    static const QMsgRecordDesc &recordDesc();
    friend bool operator==(const QPtzSetPresetName &, const QPtzSetPresetName &) = default;
};

// Needs only the number, since the preset is not looked up by name.
struct QPtzDelPresetName
{
    qint32 preset = 0;

    static const QMsgRecordDesc &recordDesc();
    friend bool operator==(const QPtzDelPresetName &, const QPtzDelPresetName &) = default;
};

// Target position, in contrast to the speeds of QPtzMove and the steps of QPtzRelativeMove. Both
// axes always travel, so to move one axis the sender must also give the current value of the
// other; a value left out goes as 0.
struct QPtzAbsoluteMove
{
    qint32 panPos = 0;
    qint32 tiltPos = 0;

    static const QMsgRecordDesc &recordDesc();
    friend bool operator==(const QPtzAbsoluteMove &, const QPtzAbsoluteMove &) = default;
};

// Has the same two fields as QPtzAbsoluteMove. Assigning one to the other does not compile, but a
// wrong cast of data() does.
struct QPtzCenterOnPos
{
    qint32 panPos = 0;
    qint32 tiltPos = 0;

    static const QMsgRecordDesc &recordDesc();
    friend bool operator==(const QPtzCenterOnPos &, const QPtzCenterOnPos &) = default;
};

// Steps rather than positions: 0 on an axis asks for no change there, so moving a single axis
// needs no knowledge of the other.
struct QPtzRelativeMove
{
    qint32 panStep = 0;
    qint32 tiltStep = 0;

    static const QMsgRecordDesc &recordDesc();
    friend bool operator==(const QPtzRelativeMove &, const QPtzRelativeMove &) = default;
};

// The target counterpart of QPtzZoom, which carries a speed.
struct QPtzAbsoluteZoom
{
    qint32 zoomPos = 0;

    static const QMsgRecordDesc &recordDesc();
    friend bool operator==(const QPtzAbsoluteZoom &, const QPtzAbsoluteZoom &) = default;
};

// The target counterpart of QPtzFocus.
struct QPtzAbsoluteFocus
{
    qint32 pos = 0;

    static const QMsgRecordDesc &recordDesc();
    friend bool operator==(const QPtzAbsoluteFocus &, const QPtzAbsoluteFocus &) = default;
};

// No fields, so no position can be given with the request; the message type is the whole content.
struct QPtzSetHomePos
{
    static const QMsgRecordDesc &recordDesc();
    friend bool operator==(const QPtzSetHomePos &, const QPtzSetHomePos &) = default;
};

// Empty like QPtzSetHomePos and equal in content; the GUID alone separates setting the home
// position from going to it.
struct QPtzGotoHomePos
{
    static const QMsgRecordDesc &recordDesc();
    friend bool operator==(const QPtzGotoHomePos &, const QPtzGotoHomePos &) = default;
};

// Tours are picked by number, and 0 is sent as a number too.
struct QPtzStartPresetTour
{
    qint32 tour = 0;

    static const QMsgRecordDesc &recordDesc();
    friend bool operator==(const QPtzStartPresetTour &, const QPtzStartPresetTour &) = default;
};

struct QPtzStopPresetTour
{
    // Comes before tour in the layout as well, so swapping the two would change the binary form.
    // The default false asks for a stop, not a pause.
    bool pause = false;
    qint32 tour = 0;

    static const QMsgRecordDesc &recordDesc();
    friend bool operator==(const QPtzStopPresetTour &, const QPtzStopPresetTour &) = default;
};

// Free text that is handed on unparsed.
struct QPtzSendAuxCommand
{
    QString command;

    static const QMsgRecordDesc &recordDesc();
    friend bool operator==(const QPtzSendAuxCommand &, const QPtzSendAuxCommand &) = default;
};

// Holds no output number: which output is meant has to follow from where the command is sent.
struct QSetOutputRequest
{
    bool on = false; // the requested state of the output

    static const QMsgRecordDesc &recordDesc();
    friend bool operator==(const QSetOutputRequest &, const QSetOutputRequest &) = default;
};

// Empty: whether the switching worked is read from the command's result code.
struct QSetOutputResponse
{
    static const QMsgRecordDesc &recordDesc();
    friend bool operator==(const QSetOutputResponse &, const QSetOutputResponse &) = default;
};

// The generic form, sent as a command, so that unlike with the messages above the sender learns
// the outcome.
struct QPtzRequest
{
    qint32 type = 0;
    // All six parameters travel whatever the type is; those a type does not use simply stay 0.
    qint32 param0 = 0;
    qint32 param1 = 0;
    qint32 param2 = 0;
    qint32 param3 = 0;
    qint32 param4 = 0;
    qint32 param5 = 0;

    static const QMsgRecordDesc &recordDesc();
    friend bool operator==(const QPtzRequest &, const QPtzRequest &) = default;
};

// Nothing comes back but the result code.
struct QPtzResponse
{
    static const QMsgRecordDesc &recordDesc();
    friend bool operator==(const QPtzResponse &, const QPtzResponse &) = default;
};

// Asks for one picture. With archive = false the default time 0 can stay, since the picture is
// then taken live.
struct QSnapshotGetRequest
{
    qint64 time = 0;
    bool archive = false; // taken from the archive rather than live
    qint32 options = 0;

    static const QMsgRecordDesc &recordDesc();
    friend bool operator==(const QSnapshotGetRequest &, const QSnapshotGetRequest &) = default;
};

// Has a time and options of its own, so the answer can differ from what was asked. Compare its
// time with the request's when the exact moment matters.
struct QSnapshotGetResponse
{
    qint64 time = 0;
    // The picture as raw bytes; no field names the format. Empty until the response is filled, so
    // check isSucceeded first.
    QByteArray data;
    qint32 options = 0;

    static const QMsgRecordDesc &recordDesc();
    // Compares the picture byte by byte when the sizes match, which can take long for large ones.
    friend bool operator==(const QSnapshotGetResponse &, const QSnapshotGetResponse &) = default;
};

// Types, in registration order.

KIV_MESSAGE_TYPE(QPtzMoveMsg, IfPtzMoveMsg, QPtzMove, "{36E9A945-C733-4E77-AC51-1590F6904CAC}"_guid,
                 "PtzMoveMsg")
KIV_MESSAGE_TYPE(QPtzZoomMsg, IfPtzZoomMsg, QPtzZoom, "{01E428C1-396B-499A-80A0-7EBC3DD54050}"_guid,
                 "PtzZoomMsg")
KIV_MESSAGE_TYPE(QPtzFocusMsg, IfPtzFocusMsg, QPtzFocus,
                 "{72CCF156-8D56-422E-8386-DE3AF5ABE9C5}"_guid, "PtzFocusMsg")
KIV_MESSAGE_TYPE(QPtzIrisMsg, IfPtzIrisMsg, QPtzIris, "{342B7FB5-A67B-4B30-A870-6F68B7C98692}"_guid,
                 "PtzIrisMsg")
KIV_MESSAGE_TYPE(QPtzPresetSaveMsg, IfPtzPresetSaveMsg, QPtzPresetSave,
                 "{596262F1-C51C-4763-AC4F-03BFF5FCA6C7}"_guid, "PtzPresetSaveMsg")
KIV_MESSAGE_TYPE(QPtzPresetRecallMsg, IfPtzPresetRecallMsg, QPtzPresetRecall,
                 "{0CED6D44-8034-4359-A2A0-80E9A2C82230}"_guid, "PtzPresetRecallMsg")
KIV_MESSAGE_TYPE(QPtzSetPresetNameMsg, IfPtzSetPresetNameMsg, QPtzSetPresetName,
                 "{48AA5311-0060-4ECB-8EA2-8C93391ED915}"_guid, "PtzSetPresetNameMsg")
KIV_MESSAGE_TYPE(QPtzDelPresetNameMsg, IfPtzDelPresetNameMsg, QPtzDelPresetName,
                 "{7D3A97EB-85AD-457E-B570-D404D069F070}"_guid, "PtzDelPresetNameMsg")
KIV_MESSAGE_TYPE(QPtzAbsoluteMoveMsg, IfPtzAbsoluteMoveMsg, QPtzAbsoluteMove,
                 "{E3324719-7FC2-4018-80FA-6B58F6B9F7EE}"_guid, "PtzAbsoluteMoveMsg")
KIV_MESSAGE_TYPE(QPtzCenterOnPosMsg, IfPtzCenterOnPosMsg, QPtzCenterOnPos,
                 "{9951CD2E-1635-4F25-9EF7-0CE08D626868}"_guid, "PtzCenterOnPosMsg")
KIV_MESSAGE_TYPE(QPtzRelativeMoveMsg, IfPtzRelativeMoveMsg, QPtzRelativeMove,
                 "{1971F843-965E-47CF-9A55-B37EC537E0CA}"_guid, "PtzRelativeMoveMsg")
KIV_MESSAGE_TYPE(QPtzAbsoluteZoomMsg, IfPtzAbsoluteZoomMsg, QPtzAbsoluteZoom,
                 "{F52A4006-120F-4189-BD8B-D53D8970B7AB}"_guid, "PtzAbsoluteZoomMsg")
KIV_MESSAGE_TYPE(QPtzAbsoluteFocusMsg, IfPtzAbsoluteFocusMsg, QPtzAbsoluteFocus,
                 "{11D6F77F-62AA-4E6F-B6A0-D052FA6A3AC5}"_guid, "PtzAbsoluteFocusMsg")
KIV_MESSAGE_TYPE(QPtzSetHomePositionMsg, IfPtzSetHomePositionMsg, QPtzSetHomePos,
                 "{D98B61D9-4953-4EE7-8DC5-611BFDC29749}"_guid, "PtzSetHomePositionMsg")
KIV_MESSAGE_TYPE(QPtzGotoHomePositionMsg, IfPtzGotoHomePositionMsg, QPtzGotoHomePos,
                 "{F0EB3773-B9AB-4152-8151-5A4332AD895F}"_guid, "PtzGotoHomePositionMsg")
KIV_MESSAGE_TYPE(QPtzStartPresetTourMsg, IfPtzStartPresetTourMsg, QPtzStartPresetTour,
                 "{13888A2D-15EF-45B9-984E-F16D350351A0}"_guid, "PtzStartPresetTourMsg")
KIV_MESSAGE_TYPE(QPtzStopPresetTourMsg, IfPtzStopPresetTourMsg, QPtzStopPresetTour,
                 "{F64734F9-2CFD-41C2-A777-EAAD793D64A3}"_guid, "PtzStopPresetTourMsg")
KIV_MESSAGE_TYPE(QPtzSendAuxCommandMsg, IfPtzSendAuxCommandMsg, QPtzSendAuxCommand,
                 "{CE670B92-1618-4564-9E7E-2CF671131EE8}"_guid, "PtzSendAuxCommandMsg")
KIV_COMMAND_TYPE(QSetOutput, IfSetOutput, QSetOutputRequest, QSetOutputResponse,
                 "{66AFD260-5A20-4848-8B01-D70FA89BF83E}"_guid, "SetOutput")
KIV_COMMAND_TYPE(QPtzCmd, IfPtzCmd, QPtzRequest, QPtzResponse,
                 "{87265199-B8D7-4D32-89D3-EB6E4404C305}"_guid, "PtzCmd")
KIV_COMMAND_TYPE(QSnapshotGet, IfSnapshotGet, QSnapshotGetRequest, QSnapshotGetResponse,
                 "{11023C9D-0DF8-477C-8CD0-8B2CE80DFB4A}"_guid, "SnapshotGet")

/*
 * Makes the core's message and command classes known to an IO manager, one call per class. The
 * order of the calls matters only where a GUID or name occurs twice, since the first registration
 * stays.
 */
#include "core/messaging/qcoremessages.h"

#include "core/messaging/qcmdservermessages.h"
#include "core/messaging/qgeneralmessages.h"
#include "core/messaging/qioallocator.h"

void registerCoreMessages(IfIoManager *io)
{
    // Without a manager nothing is registered, and the caller is not told.
    if (!io)
        return;
    // The 21 general types: 18 one-way messages, then 3 commands. A new type needs a line here
    // besides its macro; declaring it does not register it.
    qRegisterIoType<QPtzMoveMsg>(io);
    qRegisterIoType<QPtzZoomMsg>(io);
    qRegisterIoType<QPtzFocusMsg>(io);
    qRegisterIoType<QPtzIrisMsg>(io);
    qRegisterIoType<QPtzPresetSaveMsg>(io);
    qRegisterIoType<QPtzPresetRecallMsg>(io);
    qRegisterIoType<QPtzSetPresetNameMsg>(io);
    qRegisterIoType<QPtzDelPresetNameMsg>(io);
    qRegisterIoType<QPtzAbsoluteMoveMsg>(io);
    qRegisterIoType<QPtzCenterOnPosMsg>(io);
    qRegisterIoType<QPtzRelativeMoveMsg>(io);
    qRegisterIoType<QPtzAbsoluteZoomMsg>(io);
    qRegisterIoType<QPtzAbsoluteFocusMsg>(io);
    qRegisterIoType<QPtzSetHomePositionMsg>(io);
    qRegisterIoType<QPtzGotoHomePositionMsg>(io);
    qRegisterIoType<QPtzStartPresetTourMsg>(io);
    qRegisterIoType<QPtzStopPresetTourMsg>(io);
    qRegisterIoType<QPtzSendAuxCommandMsg>(io);
    qRegisterIoType<QSetOutput>(io);
    qRegisterIoType<QPtzCmd>(io);
    qRegisterIoType<QSnapshotGet>(io);

    // The 12 command-server types: 5 login and notice messages, then 7 commands.
    qRegisterIoType<QNetUserBlockedMsg>(io);
    qRegisterIoType<QNetSchemaMsg>(io);
    qRegisterIoType<QNetLoginMsg>(io);
    qRegisterIoType<QNetLoginStatusMsg>(io);
    qRegisterIoType<QNetAuthDataMsg>(io);
    qRegisterIoType<QNetSetCmdServerInfo>(io);
    qRegisterIoType<QNetGetCmdServerInfo>(io);
    qRegisterIoType<QNetSetCmdClientInfo>(io);
    qRegisterIoType<QNetGetCmdClientInfo>(io);
    qRegisterIoType<QNetGetLoggedUsers>(io);
    qRegisterIoType<QNetGetBlockedUsers>(io);
    qRegisterIoType<QNetBlockUser>(io);
}

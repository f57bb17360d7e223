/*
 * Maps a command's result code to a translated sentence through one switch, without keeping any
 * state.
 */
#include "core/messaging/qcmdutils.h"

#include <QtCore/QObject>

QString QCmdUtils::errorText(int code)
{
    // Translated in the context "QObject" with "QCmdUtils" as disambiguation.
    switch (code) {
    // The numbers repeat QCmdResult by hand, so a code added there needs a case here or it falls
    // to the default.
    case 1:
        return QObject::tr("The operation completed successfully.", "QCmdUtils");
    case 2:
        return QObject::tr("Unknown error!", "QCmdUtils");
    case 3:
        return QObject::tr("Command execution was cancelled!", "QCmdUtils");
    case 4:
        return QObject::tr("Permission denied!", "QCmdUtils");
    case 5:
        return QObject::tr("Invalid argument provided!", "QCmdUtils");
    case 6:
        return QObject::tr("Command execution timeout!", "QCmdUtils");
    case 7:
        return QObject::tr("Unrecognized command!", "QCmdUtils");
    case 8:
        return QObject::tr("Socket I/O error!", "QCmdUtils");
    case 9:
        return QObject::tr("Command not supported!", "QCmdUtils");
    case 10:
        return QObject::tr("Destination object does not exist!", "QCmdUtils");
    // Differs from the text of code 2 by one space, so the two are separate source texts for
    // translation: 2 gives "Unknown error!", 0 or 11 gives "Unknown error !".
    default:
        return QObject::tr("Unknown error !", "QCmdUtils");
    }
}

#pragma once

#include "core/app/guid.h"
#include "core/app/ifunknown.h"

#include <QtCore/QString>

class IfNotify;

// Whether a connection profile is open, and the opening and closing of it,
// reached through IfApp::connectionManager (no reference).
//
// connect and disconnect run on the core task-scheduler thread while the
// caller waits (at once when called there); they must not be called after
// that thread has stopped. The getters may be called from any thread. The
// notifiers fire with no object and 0 on the core task-scheduler thread.
class IfConnectionManager : public IfUnknownInterface
{
public:
    using Base = IfUnknownInterface;
    static constexpr GUID IID = "{BC59EEAD-2BF7-4842-84BC-A194F6C72541}"_guid;

    // Opens the profile `name`; text2 and text3 (the user name and password
    // the client logged in with) are kept for readers. False when connected.
    virtual bool connect(const QString &name, const QString &text2, const QString &text3) = 0;
    virtual QString connectionText2() = 0;
    virtual QString connectionText3() = 0;
    // Closes the profile. False when not connected.
    virtual bool disconnect() = 0;
    virtual bool isConnected() = 0;
    // Empty while disconnected.
    virtual QString connectionName() = 0;
    // 0 disconnected, 1 connected.
    virtual int state() = 0;
    // Fires after every change of the state.
    virtual IfNotify *stateNotifier() = 0;
    // Fires after a profile was opened and loaded.
    virtual IfNotify *connectedNotifier() = 0;
    // Fires before the open profile is saved and closed.
    virtual IfNotify *disconnectingNotifier() = 0;
};

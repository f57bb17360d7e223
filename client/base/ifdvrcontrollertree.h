#pragma once

// The recorder tree operations of the recorder controller, the optional core
// plug-in "DvrController" (interface {8B905BDD-BBDE-4570-957B-FBE5B1246AD7}).
// Its interface continues IfDvrController (start, start, stop) with these
// operations, under the same identifier: a plug-in that provides the
// controller implements this whole interface.
//
// Lifetime: the plug-in object lives from the core's plug-in start to its
// stop and is not counted; users look it up once and never release it.
// Threading: called on the GUI thread; the notifier may fire on any thread.

#include "client/base/ifcentralserver.h"
#include "client/base/qdvrconfigdata.h"

#include <QtCore/QString>

class IfCmd;
class IfNotify;
class QWidget;

class IfDvrControllerTree : public IfDvrController
{
public:
    using Base = IfDvrController;
    static constexpr GUID IID = IfDvrController::IID;

    // The whole recorder tree as XML text: the document element is the root
    // "item"; nested "item" elements carry "text", "icon", "object" (recorder
    // or group id) and, on groups, "group".
    virtual QString recorderTree() = 0;
    // The record of one recorder; an empty name means no such recorder.
    virtual QDvrConfigData recorderRecord(const QString &recorderId) = 0;
    // Fired whenever the recorder tree changes.
    virtual IfNotify *treeChangedNotifier() = 0;
    // True when the controller's recorders have one login and password
    // instead of an administrator and a user account. The recorder dialogs
    // follow isDirectMode instead.
    virtual bool singleAccountMode(QWidget *parent) = 0;
    // Takes a central-server command (client/config/qcentraldvrcommands.h)
    // for sending, holding its own reference while it keeps it; true when
    // accepted: the command then completes later, on any thread.
    virtual bool postCommand(IfCmd *command) = 0;
    // Fired once per recorder change with the change message
    // (IfCentralDvrChanged) as the notifying object.
    virtual IfNotify *changeNotifier() = 0;
    // True while the controller works without a central server: recorders
    // are passive and have a single account. The recorder wizard and edit
    // dialog take this flag.
    virtual bool isDirectMode() = 0;
};

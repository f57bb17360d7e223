#pragma once

#include "client/app/kivcore.h"
#include "core/app/qifptr.h"
#include "core/messaging/ifmsg.h"
#include "core/objects/ifobjectproxy.h"

#include <QtCore/QString>

class KivInterface;
class QWidget;

// What the scheduler screens share to reach the scheduler object: finding it,
// making its commands by interface id and running one modally. GUI thread.
class QSchedulerCommandHelper
{
public:
    // The scheduler object registered under `path`, or null.
    static QIfPtr<IfObjectProxy> findScheduler(KivInterface *application, const QString &path);

    // A new command of interface IfX, or null when the IO manager has no
    // class for its id (the scheduler engine brings them).
    template<class IfX> static QIfPtr<IfX> create(KivInterface *application)
    {
        return createItem<IfX>(application);
    }

    template<class IfX> static typename IfX::Request &request(const QIfPtr<IfX> &command)
    {
        return *static_cast<typename IfX::Request *>(command->request());
    }
    template<class IfX> static const typename IfX::Response &response(const QIfPtr<IfX> &command)
    {
        return *static_cast<const typename IfX::Response *>(command->response());
    }

    // Hands the command to the scheduler object and waits for it in the
    // command dialog; a failure shows the result in the "Error !" box. `log`
    // false runs it without the application log. True when it succeeded.
    static bool run(KivInterface *application, IfObjectProxy *scheduler, IfCmd *command,
                    QWidget *parent, bool log = true);

    // The error box for a scheduler object that cannot be found or a command
    // that cannot be made.
    static void showSchedulerMissing(QWidget *parent, const QString &path);
    static void showCommandMissing(QWidget *parent, const GUID &interfaceId);
};

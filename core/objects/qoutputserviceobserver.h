#pragma once

#include "core/objects/qobjectproxyobserver.h"

// The provider of one output: the plug-in sets its name and state (as the
// device reports it). Both do nothing while detached or when the attached
// proxy is no output. Threading as QObjectProxyObserver.
class QOutputServiceObserver : public QObjectProxyObserver
{
public:
    QOutputServiceObserver(IfTaskScheduler *scheduler, const QString &name, int observerId);

    void setName(const QString &name);
    void setState(bool active);
};

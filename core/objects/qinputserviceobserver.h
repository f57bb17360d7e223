#pragma once

#include "core/objects/qobjectproxyobserver.h"

// The provider of one alarm input: the plug-in sets its name and state.
// Both do nothing while detached or when the attached proxy is no input.
// Threading as QObjectProxyObserver.
class QInputServiceObserver : public QObjectProxyObserver
{
public:
    QInputServiceObserver(IfTaskScheduler *scheduler, const QString &name, int observerId);

    void setName(const QString &name);
    void setState(bool active);
};

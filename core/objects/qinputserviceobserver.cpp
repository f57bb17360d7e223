/*
 * Passes name and state on to the attached proxy by querying its input service interface on each
 * call; nothing is kept here, so a value set before attaching is not replayed later.
 */
#include "core/objects/qinputserviceobserver.h"

#include "core/app/qifptr.h"
#include "core/objects/ifinput.h"

QInputServiceObserver::QInputServiceObserver(IfTaskScheduler *scheduler, const QString &name,
                                             int observerId)
    : QObjectProxyObserver(scheduler, name, observerId)
{}

void QInputServiceObserver::setName(const QString &name)
{
    if (const auto input = QIfPtr<IfInputService>::query(service()))
        input->setName(name);
}

void QInputServiceObserver::setState(bool active)
{
    if (const auto input = QIfPtr<IfInputService>::query(service()))
        input->setState(active);
}

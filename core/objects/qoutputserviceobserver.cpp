/*
 * Reaches the attached proxy through its output service interface, queried anew on each call.
 * Repeated states are passed on without comparison, and QOutput notifies its observers for each of
 * them.
 */
#include "core/objects/qoutputserviceobserver.h"

#include "core/app/qifptr.h"
#include "core/objects/ifoutput.h"

QOutputServiceObserver::QOutputServiceObserver(IfTaskScheduler *scheduler, const QString &name,
                                               int observerId)
    : QObjectProxyObserver(scheduler, name, observerId)
{}

void QOutputServiceObserver::setName(const QString &name)
{
    if (const auto output = QIfPtr<IfOutputService>::query(service()))
        output->setName(name);
}

void QOutputServiceObserver::setState(bool active)
{
    if (const auto output = QIfPtr<IfOutputService>::query(service()))
        output->setState(active);
}
